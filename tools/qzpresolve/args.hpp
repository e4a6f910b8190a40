// The tool's command line: the options of each command, their help texts
// and the version line.
#pragma once

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "qzpresolve.hpp"
#include "solution_file.hpp"

namespace qztool {

// The check's default tolerance (--tolerance).
constexpr double kTolerance = 1e-6;

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Args {
  std::string command, model, output, state, solution, basis, writeSolution;
  qz::Options options;
  bool quiet = false;
  bool strict = false;
  bool json = false;
  bool log = false;
  bool objsense = true;
  double timeLimit = 0.0;
  double tolerance = kTolerance;
  double progressSeconds = 5.0;  // CLP's progress line this often on a long solve
  std::optional<bool> printSolution;  // empty: decided by the model's size
  std::optional<qz::Sense> sense;     // empty: as the model says
  std::optional<qzclp::SolutionFormat> format, outputFormat;
};

// Whether word is one of the tool's commands.
bool isCommand(const std::string& word);

// The options of the command argv[1]; a UsageError says what is wrong.
Args parseArgs(int argc, char** argv);

// The help of one command, or of the tool (command empty).
void printHelp(std::FILE* to, const std::string& command);

// One line: the library's version and build date (its exported symbols),
// and the versions of CLP and CoinUtils the tool was built with.
void printVersion();

}  // namespace qztool

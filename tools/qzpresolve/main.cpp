// qzpresolve: presolve an MPS model, solve it with CLP or hand the reduced
// model to any LP solver, and map that solver's answer back.
//
//   qzpresolve solve MODEL.mps[.gz] [--write-solution FILE] [options]
//   qzpresolve presolve MODEL.mps[.gz] -o REDUCED.mps[.gz] [--state STATE] [options]
//   qzpresolve postsolve --state STATE --solution REDUCED.sol [-o FULL.sol] [MODEL] [options]
//   qzpresolve stats MODEL.mps[.gz] [options]
//   qzpresolve check MODEL.mps[.gz] --solution FILE [--basis FILE] [options]
//   qzpresolve --version | --help | COMMAND --help
//
// solve prints the full solution after the check, as two tables in the
// model's names: each column's value, reduced cost and basis status, each
// row's activity, dual and basis status. By default only for models of at
// most 100 columns and 100 rows; --solution and --no-solution decide. A
// maximisation (OBJSENSE MAX, or --max) is reported in its own sense.
//
// With --json every command prints one JSON object on stdout and nothing
// else there (its schema is in the README).
//
// Exit status: 0 success (for solve and postsolve: a verified optimum), 1 no
// verified optimum (presolve or the solver found the model infeasible,
// presolve ran out of room, CLP failed, stopped or its runs disagreed, or the
// check failed), 2 usage or input error, 3 an unbounded objective, 130 (143)
// interrupted by SIGINT (SIGTERM).
//
// main() only hands the command line (args.hpp) to its command
// (commands.hpp).
#include <CoinError.hpp>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "args.hpp"
#include "commands.hpp"
#include "interrupt.hpp"
#include "report.hpp"

namespace {

// An error line on stderr: everything on one line. With --json also the
// object {"status": "error", "error": ...} on stdout.
int fail(const std::string& text, int code, bool json) {
  std::string line = text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "qzpresolve: %s\n", line.c_str());
  if (json)
    std::printf("%s\n", qztool::Json{{"status", "error"}, {"error", line}}
                            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                            .c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    qztool::printHelp(stderr, "");
    return 2;
  }
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    qztool::printHelp(stdout, "");
    return 0;
  }
  if (first == "--version") {
    qztool::printVersion();
    return 0;
  }
  // COMMAND --help wins over whatever else is on the line.
  bool json = false;
  for (int k = 2; k < argc; ++k) {
    const std::string arg = argv[k];
    if (qztool::isCommand(first) && (arg == "--help" || arg == "-h")) {
      qztool::printHelp(stdout, first);
      return 0;
    }
    json = json || arg == "--json";
  }
  qztool::Args args;
  try {
    args = qztool::parseArgs(argc, argv);
    qzclp::installInterruptHandlers();
    qztool::Report report(args.command, args.json);
    try {
      if (args.command == "stats") return qztool::runStats(args, report);
      if (args.command == "postsolve") return qztool::runPostsolve(args, report);
      if (args.command == "check") return qztool::runCheck(args, report);
      return qztool::runPresolveOrSolve(args, report);
    } catch (const qzclp::Interrupted& e) {
      // What was done is said; no output file was renamed into place.
      report.say("interrupted", std::string(e.what()) + ": no file written after the signal");
      report["status"] = "interrupted";
      report["signal"] = e.signal == SIGTERM ? "SIGTERM" : "SIGINT";
      report.finish();
      return 128 + e.signal;
    }
  } catch (const qztool::UsageError& e) {
    return fail(std::string(e.what()) + " (see qzpresolve --help)", 2, json);
  } catch (const std::invalid_argument& e) {
    // A model CoinMpsIO read but the presolver refuses.
    return fail(args.model + ": " + e.what(), 2, json);
  } catch (const std::runtime_error& e) {
    return fail(e.what(), 2, json);
  } catch (const CoinError& e) {
    // Anything CoinUtils or CLP throws that the bridge did not turn into a
    // runtime_error.
    return fail(e.className() + "::" + e.methodName() + ": " + e.message(), 2, json);
  } catch (const std::exception& e) {
    return fail(std::string("internal error: ") + e.what(), 1, json);
  } catch (...) {
    return fail("internal error: an exception of unknown type", 1, json);
  }
}

// libFuzzer target over the tool's MPS path: the bytes are an MPS file, read
// by the CLP bridge (CoinMpsIO), presolved with the default options in each
// bound mode, and a reduced LP postsolved from its zero solution. A file the
// reader refuses throws std::runtime_error, an LP presolve refuses
// std::invalid_argument; neither is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "mps_files.hpp"
#include "qzpresolve.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path = (std::filesystem::temp_directory_path() / "qz-mps-fuzz-XXXXXX").string();
  char* name = path.data();
  const int fd = ::mkstemp(name);
  if (fd < 0) return 0;
  std::size_t written = 0;
  while (written < size) {
    const ssize_t w = ::write(fd, data + written, size - written);
    if (w <= 0) break;
    written += static_cast<std::size_t>(w);
  }
  ::close(fd);
  qzclp::MpsModel model;
  bool read = false;
  try {
    model = qzclp::readMps(name);
    read = true;
  } catch (const std::runtime_error&) {
  }
  std::remove(name);
  if (!read) return 0;
  for (const qz::BoundMode mode : {qz::BoundMode::keep, qz::BoundMode::tighten, qz::BoundMode::relax}) {
    qz::Options options;
    options.boundMode = mode;
    qz::Presolver presolver(options);
    qz::Outcome outcome = qz::Outcome::none;
    try {
      outcome = presolver.presolve(model.lp);
    } catch (const std::invalid_argument&) {
      return 0;
    }
    if (outcome != qz::Outcome::reduced && outcome != qz::Outcome::empty) continue;
    const qz::LP& r = presolver.reduced();
    qz::ReducedSolution s;
    s.x.assign(r.numCols, 0.0);
    s.reducedCost = r.cost;
    s.colStatus.assign(r.numCols, qz::BasisStatus::atLower);
    s.rowDual.assign(r.numRows, 0.0);
    s.rowStatus.assign(r.numRows, qz::BasisStatus::basic);
    const qz::Solution full = presolver.postsolve(s);
    if (full.x.size() != static_cast<std::size_t>(model.lp.numCols)) __builtin_trap();
  }
  return 0;
}

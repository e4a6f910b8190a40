// Writes the random LP of a seed as MPS, to look at a seed the property test
// names or to seed the fuzz corpus:
//   qz_write_random_lp SEED FILE [feasible|infeasible|unbounded]
// Without a kind, the kind the property test gives the seed.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "mps_files.hpp"
#include "random_lp.hpp"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: qz_write_random_lp SEED FILE [feasible|infeasible|unbounded]\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long long seed = std::strtoull(argv[1], &end, 10);
  if (*end != '\0') {
    std::fprintf(stderr, "qz_write_random_lp: '%s' is not a seed\n", argv[1]);
    return 2;
  }
  qzrandom::Kind kind = qzrandom::kindOfSeed(seed);
  if (argc == 4) {
    const std::string k = argv[3];
    if (k == "feasible") kind = qzrandom::Kind::feasible;
    else if (k == "infeasible") kind = qzrandom::Kind::infeasible;
    else if (k == "unbounded") kind = qzrandom::Kind::unbounded;
    else {
      std::fprintf(stderr, "qz_write_random_lp: '%s' is no kind\n", argv[3]);
      return 2;
    }
  }
  const qzrandom::Planted p = qzrandom::generate(seed, kind);
  try {
    qzclp::writeMps(argv[2], p.lp, "SEED" + std::to_string(seed), p.rowNames, p.colNames);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qz_write_random_lp: %s\n", e.what());
    return 2;
  }
  std::printf("seed %llu: %s, %d rows, %d columns, optimum %.12g\n", seed,
              qzrandom::toString(p.kind), p.lp.numRows, p.lp.numCols, p.optimum);
  for (const std::string& s : p.structures) std::printf("  %s\n", s.c_str());
  return 0;
}

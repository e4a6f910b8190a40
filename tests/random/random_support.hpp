// What the tests of random LPs share: counts read from the environment and
// a second solver's opinion.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "clp_solver.hpp"
#include "qzpresolve.hpp"
#ifdef QZ_HAVE_GLPK
#include "glpk_solve.hpp"
#endif

namespace qzrandom {

// The count in the environment variable, or fallback when it is unset or
// empty; anything else ends the program with a message.
inline long envNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (*end != '\0' || v < 0) {
    std::fprintf(stderr, "%s: '%s' is not a count\n", name, text);
    std::exit(2);
  }
  return v;
}

// A second solver's answer on an LP, or nothing without one.
inline std::optional<qzclp::SolveResult> secondOpinion(const qz::LP& lp) {
#ifdef QZ_HAVE_GLPK
  return glpkSolve(lp);
#else
  (void)lp;
  return std::nullopt;
#endif
}

}  // namespace qzrandom

// GLPK's simplex as a second opinion beside CLP: the verdict, the optimum and
// a basic solution of an LP, in the shape the CLP bridge gives them.
#pragma once

#include "clp_solver.hpp"
#include "qzpresolve.hpp"

namespace qzrandom {

// Primal simplex without GLPK's presolve, messages off. Duals and reduced
// costs in the LP's sense (d = c - A^T y with its own costs). An LP without
// rows or columns goes to the CLP bridge's own solve, which needs no solver.
qzclp::SolveResult glpkSolve(const qz::LP& lp);

}  // namespace qzrandom

// Solving an LP with CLP: the CLP bridge, which takes and gives what
// solver.hpp says a solve takes and gives.
#pragma once

#include <vector>

#include "qzpresolve.hpp"
#include "solver.hpp"

namespace qzclp {

// Solves lp with CLP in its sense: dual simplex, then a primal pass from its
// final basis with scaling off, which cleans up what the scaled solve leaves
// on hard models. Duals and reduced costs come in the LP's sense (d = c - A^T y
// with the LP's own costs, as qzpresolve.hpp describes). A start basis (statuses for every column and row) is used when
// given. An LP without columns or without rows is solved without CLP.
//
// CLP's dual simplex sometimes calls a feasible LP infeasible, so neither
// verdict is taken from one run: an infeasible or unbounded result is
// repeated by primal simplex on a fresh copy of the LP, from CLP's own start
// basis, and stands only when both runs agree (else the result is disputed).
//
// With options: a time limit for the whole solve, and CLP's progress (its
// iteration, objective and infeasibilities) as one line on stderr whenever
// progressSeconds have passed since the last one.
//
// A signal that asks the run to stop (interrupt.hpp) stops CLP after its
// current iteration: the result is then interrupted.
SolveResult solve(const qz::LP& lp, const std::vector<qz::BasisStatus>* startCols = nullptr,
                  const std::vector<qz::BasisStatus>* startRows = nullptr,
                  const SolveOptions& options = {});

// Primal simplex on lp, started from the basis and the values of a full
// solution (scaling off): how many iterations the solution's basis is away
// from an optimal one. 0 when it is optimal for CLP already. failed, without
// a run, for an LP with a cost CLP cannot take (solve() says which).
struct WarmStart {
  SolveStatus status = SolveStatus::failed;
  int iterations = 0;
};
WarmStart warmStart(const qz::LP& lp, const qz::Solution& start);

}  // namespace qzclp

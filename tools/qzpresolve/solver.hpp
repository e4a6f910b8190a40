// What a solver bridge takes and gives: the options and the result of a
// solve, alike for every solver the tool hands an LP to (CLP's bridge is
// clp_solver.hpp), and the LPs that need no solver at all.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "qzpresolve.hpp"

namespace qzclp {

// disputed: the solver found the LP infeasible or unbounded, and a second,
// independent run did not confirm it (SolveResult::dispute says what each run
// found). No verdict is given then.
// stopped: the solver stopped at the time limit.
// interrupted: a signal asked the run to stop (interrupt.hpp), and the solver
// did.
enum class SolveStatus { optimal, infeasible, unbounded, failed, disputed, stopped, interrupted };
const char* toString(SolveStatus status);

struct SolveResult {
  SolveStatus status = SolveStatus::failed;
  double objective = 0.0;  // objOffset + cost^T x
  int iterations = 0;      // of the first run (dual simplex and its primal pass)
  qz::ReducedSolution solution;  // x, duals, reduced costs and basis of every item
  // For a disputed result, one line: "dual simplex: infeasible, primal
  // simplex from scratch: optimal". Empty otherwise.
  std::string dispute;
  // For a failed result the solver was not run on: why (a cost CLP cannot
  // take).
  std::string failure;
  // For a disputed result: the first run's verdict, and when the second run
  // found an optimum, that run's solution and objective (the caller may
  // verify it against its model).
  SolveStatus firstVerdict = SolveStatus::failed;
  std::optional<qz::ReducedSolution> alternative;
  double alternativeObjective = 0.0;
};

// What a solve takes besides the LP and a start basis: a time limit for the
// whole solve, and the solver's progress as one line on stderr whenever
// progressSeconds have passed since the last one.
struct SolveOptions {
  double timeLimit = 0.0;         // seconds; 0: none
  double progressSeconds = -1.0;  // below 0: no progress lines; 0: every iteration
  // The LP's column names, for the failure text ("cost 1e+26 of column 1 (X)").
  const std::vector<std::string>* colNames = nullptr;
};

// objOffset + cost^T x.
double objectiveOf(const qz::LP& lp, const std::vector<double>& x);

// An LP without rows is solved column by column; one without columns only
// asks whether 0 lies within every row's bounds (as CLP would, within its
// primal tolerance: a presolved row may keep a rounding residue of its
// bounds). Every row is basic.
// For an LP without columns or without rows only: the rows of one with
// columns are not looked at.
SolveResult solveWithoutSolver(const qz::LP& lp);

}  // namespace qzclp

// CLP and CoinUtils on the caller's side of qz::Presolver: reading and writing
// MPS models, solving an LP with CLP, and checking a full solution against the
// original model. Shared by the qzpresolve tool and the end-to-end tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "qzpresolve.hpp"

namespace qzclp {

struct MpsModel {
  std::string name;
  // The objective constant: a right-hand side r on the objective row adds -r.
  // The sense comes from the OBJSENSE section (minimise without one); integer
  // columns (markers, BV, UI and LI bounds) are flagged in lp.integer.
  qz::LP lp;
  std::vector<std::string> rowNames, colNames;
  // The first column whose bounds cross (UP below LO), described with its
  // line ("column X: lower bound 3 above upper bound 1.5 (line 12)"); empty
  // when there is none. Such a model is read, and is infeasible.
  std::string crossedBound;
  // What the reader took differently from what the file may have meant, one
  // line each ("column X: UP bound -2 without a lower bound: the lower bound
  // is -infinity, not 0 (line 12)").
  std::vector<std::string> warnings;
};

// "column 3 (X)": an item of an LP by its 1-based number, with its name when
// names has it. index is 0-based.
std::string itemName(const char* kind, int index, const std::vector<std::string>* names = nullptr);

// Reads a fixed or free MPS file, gzipped or not, with its OBJSENSE section.
// CoinMpsIO's messages are caught, not printed. A missing or malformed file,
// and a model with a quadratic, conic or SOS section, throws
// std::runtime_error with one line naming the file and the fault with its
// line number.
MpsModel readMps(const std::string& path);

// How writeMps puts down what MPS readers disagree on.
struct MpsWriteOptions {
  // Readers take a right-hand side r on the objective row with opposite
  // signs (CoinUtils and CLP as the constant -r, GLPK as +r). With a name
  // here, a non-zero objective constant is written as the cost of a column
  // of that name, fixed at 1 and in no row, which every reader takes alike;
  // with an empty name it is written as such a right-hand side.
  std::string constantColumn;
  // An OBJSENSE section for a maximisation; GLPK's reader does not know the
  // section (glpsol --max then says it).
  bool objsenseSection = true;
};

// Writes an LP as MPS, gzipped when path ends in ".gz". Throws
// std::runtime_error when the file cannot be written.
void writeMps(const std::string& path, const qz::LP& lp, const std::string& name,
              const std::vector<std::string>& rowNames, const std::vector<std::string>& colNames,
              const MpsWriteOptions& options = {});

// disputed: CLP found the LP infeasible or unbounded, and a second,
// independent run did not confirm it (SolveResult::dispute says what each run
// found). No verdict is given then.
// stopped: CLP stopped at the time limit.
// interrupted: a signal asked the run to stop (interrupt.hpp), and CLP did.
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
  // For a failed result CLP was not run on: why (a cost CLP cannot take).
  std::string failure;
  // For a disputed result: the first run's verdict, and when the second run
  // found an optimum, that run's solution and objective (the caller may
  // verify it against its model).
  SolveStatus firstVerdict = SolveStatus::failed;
  std::optional<qz::ReducedSolution> alternative;
  double alternativeObjective = 0.0;
};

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
struct SolveOptions {
  double timeLimit = 0.0;         // seconds; 0: none
  double progressSeconds = -1.0;  // below 0: no progress lines; 0: every iteration
  // The LP's column names, for the failure text ("cost 1e+26 of column 1 (X)").
  const std::vector<std::string>* colNames = nullptr;
};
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

// A full solution measured against the model it claims to solve. Each measure
// is the largest over all items; the relative ones divide by 1 + the
// magnitude the quantity is compared with.
struct Verification {
  double objective = 0.0;        // objOffset + cost^T x, recomputed
  double primalInfeasibility = 0.0;  // bound violations of columns and row activities, relative
  double activityError = 0.0;    // |reported row activity - sum a x|, relative
  double dualResidual = 0.0;     // |d - (c - A^T y)|, relative to 1 + |c_j| + max |a_ij y_i|
  // A reduced cost or row dual of the wrong sign for its bound, in the LP's sense.
  double dualSignViolation = 0.0;
  // The same judged by the values alone: an item at a bound may have the sign
  // that bound allows even when it is flagged basic. This says whether the
  // duals are optimal for the values, whatever the basis says.
  double valueSignViolation = 0.0;
  int basicCount = 0;
  int expectedBasic = 0;  // numRows
  bool basisChecked = true;
  bool dualsChecked = true;
  // Where each largest violation is ("row 12 (R0012)"), empty when it is 0.
  std::string primalWhere, activityWhere, dualWhere, signWhere, valueSignWhere;
  bool passed(double tol) const;
  std::string summary() const;  // one line
};

// tol: primal values within tol (relative) of a bound are at that bound.
// Item names are used in the *Where texts when given.
// Without checkBasis (a solution whose basis is not known) every item counts
// as nonbasic for the dual signs, the dual of an item between its bounds
// counts times its distance to the bound of the dual's sign (at most 1: the
// complementarity of a solution that is no vertex, such as an interior-point
// one), and the basis size is not checked; the statuses may then be empty.
// Without checkDuals (a solution of primal values only) the duals and reduced
// costs are not looked at.
Verification verify(const qz::LP& lp, const qz::Solution& solution, double tol,
                    const std::vector<std::string>* rowNames = nullptr,
                    const std::vector<std::string>* colNames = nullptr, bool checkBasis = true,
                    bool checkDuals = true);

}  // namespace qzclp

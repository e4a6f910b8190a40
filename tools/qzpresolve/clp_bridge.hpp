// CLP and CoinUtils on the caller's side of qz::Presolver: reading and writing
// MPS models, solving an LP with CLP, and checking a full solution against the
// original model. Shared by the qzpresolve tool and the end-to-end tests.
#pragma once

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
};

// Reads a fixed or free MPS file, gzipped or not, with its OBJSENSE section.
// CoinMpsIO's messages are caught, not printed. A missing or malformed file,
// and a model with a quadratic, conic or SOS section, throws
// std::runtime_error with one line naming the file and the fault with its
// line number.
MpsModel readMps(const std::string& path);

// Writes an LP as MPS (the objective constant as a right-hand side on the
// objective row, an OBJSENSE section for a maximisation), gzipped when path
// ends in ".gz". Throws std::runtime_error when the file cannot be written.
void writeMps(const std::string& path, const qz::LP& lp, const std::string& name,
              const std::vector<std::string>& rowNames, const std::vector<std::string>& colNames);

// disputed: CLP found the LP infeasible or unbounded, and a second,
// independent run did not confirm it (SolveResult::dispute says what each run
// found). No verdict is given then.
enum class SolveStatus { optimal, infeasible, unbounded, failed, disputed };
const char* toString(SolveStatus status);

struct SolveResult {
  SolveStatus status = SolveStatus::failed;
  double objective = 0.0;  // objOffset + cost^T x
  int iterations = 0;      // of the first run
  qz::ReducedSolution solution;  // x, duals, reduced costs and basis of every item
  // For a disputed result, one line: "dual simplex: infeasible, primal
  // simplex from scratch: optimal". Empty otherwise.
  std::string dispute;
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
SolveResult solve(const qz::LP& lp, const std::vector<qz::BasisStatus>* startCols = nullptr,
                  const std::vector<qz::BasisStatus>* startRows = nullptr);

// Primal simplex on lp, started from the basis and the values of a full
// solution (scaling off): how many iterations the solution's basis is away
// from an optimal one. 0 when it is optimal for CLP already.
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
  // Where each largest violation is ("row 12 (R0012)"), empty when it is 0.
  std::string primalWhere, activityWhere, dualWhere, signWhere, valueSignWhere;
  bool passed(double tol) const;
  std::string summary() const;  // one line
};

// tol: primal values within tol (relative) of a bound are at that bound.
// Item names are used in the *Where texts when given.
Verification verify(const qz::LP& lp, const qz::Solution& solution, double tol,
                    const std::vector<std::string>* rowNames = nullptr,
                    const std::vector<std::string>* colNames = nullptr);

}  // namespace qzclp

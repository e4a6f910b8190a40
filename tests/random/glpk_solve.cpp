/*
 * Rebuilds an LP as a GLPK problem, runs one simplex on it and copies verdict, objective and basic
 * solution into the CLP bridge's result type. The small helpers translate bounds on the way in and
 * basis statuses on the way out. GLPK numbers rows, columns and matrix entries from 1, so indices
 * shift by one in both directions.
 */
#include "glpk_solve.hpp"

#include <glpk.h>

#include <cmath>
#include <vector>

namespace qzrandom {

namespace {

int boundType(double lo, double up) {
  const bool hasLo = std::isfinite(lo), hasUp = std::isfinite(up);
  // Equal sides need GLP_FX, because glp_simplex refuses a double-bounded item whose bounds
  // coincide.
  if (hasLo && hasUp) return lo == up ? GLP_FX : GLP_DB;
  if (hasLo) return GLP_LO;
  if (hasUp) return GLP_UP;
  return GLP_FR;
}

// GLPK ignores a side that the bound type leaves out, so [2, inf) goes in as GLP_LO with 2 and 0.
double finite(double v) { return std::isfinite(v) ? v : 0.0; }

qz::BasisStatus statusOf(int glpkStatus) {
  switch (glpkStatus) {
    case GLP_BS: return qz::BasisStatus::basic;
    case GLP_NU: return qz::BasisStatus::atUpper;
    case GLP_NF: return qz::BasisStatus::superbasic;
    // Takes GLP_NL and also GLP_NS, so a nonbasic fixed item counts as at its lower bound.
    default: return qz::BasisStatus::atLower;
  }
}

}  // namespace

qzclp::SolveResult glpkSolve(const qz::LP& lp) {
  const int m = lp.numRows, n = lp.numCols;
  if (m == 0 || n == 0) return qzclp::solve(lp);
  glp_prob* p = glp_create_prob();
  glp_set_obj_dir(p, lp.sense == qz::Sense::maximise ? GLP_MAX : GLP_MIN);
  glp_add_rows(p, m);
  glp_add_cols(p, n);
  for (int i = 0; i < m; ++i)
    glp_set_row_bnds(p, i + 1, boundType(lp.rowLower[i], lp.rowUpper[i]), finite(lp.rowLower[i]),
                     finite(lp.rowUpper[i]));
  for (int j = 0; j < n; ++j) {
    glp_set_col_bnds(p, j + 1, boundType(lp.colLower[j], lp.colUpper[j]), finite(lp.colLower[j]),
                     finite(lp.colUpper[j]));
    glp_set_obj_coef(p, j + 1, lp.cost[j]);
  }
  // Coefficient 0 is GLPK's constant term, so the objective read back includes the offset.
  glp_set_obj_coef(p, 0, lp.objOffset);
  const int nnz = lp.colStart[n];
  // glp_load_matrix reads elements 1 to nnz; slot 0 stays unused.
  std::vector<int> ia(nnz + 1), ja(nnz + 1);
  std::vector<double> ar(nnz + 1);
  for (int j = 0; j < n; ++j)
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      ia[k + 1] = lp.rowIndex[k] + 1;
      ja[k + 1] = j + 1;
      ar[k + 1] = lp.value[k];
    }
  glp_load_matrix(p, nnz, ia.data(), ja.data(), ar.data());
  glp_smcp parm;
  glp_init_smcp(&parm);
  parm.msg_lev = GLP_MSG_OFF;
  parm.presolve = GLP_OFF;
  qzclp::SolveResult res;
  if (glp_simplex(p, &parm) == 0) {
    // Primal infeasibility is tested before dual, so an LP with both is reported infeasible.
    // Unmatched statuses, like a failed simplex call, leave res.status as constructed.
    const int status = glp_get_status(p);
    if (status == GLP_OPT)
      res.status = qzclp::SolveStatus::optimal;
    else if (status == GLP_NOFEAS || glp_get_prim_stat(p) == GLP_NOFEAS)
      res.status = qzclp::SolveStatus::infeasible;
    else if (status == GLP_UNBND || glp_get_dual_stat(p) == GLP_NOFEAS)
      res.status = qzclp::SolveStatus::unbounded;
  }
  res.iterations = glp_get_it_cnt(p);
  res.objective = glp_get_obj_val(p);
  qz::ReducedSolution& s = res.solution;
  for (int j = 1; j <= n; ++j) {
    s.x.push_back(glp_get_col_prim(p, j));
    s.reducedCost.push_back(glp_get_col_dual(p, j));
    s.colStatus.push_back(statusOf(glp_get_col_stat(p, j)));
  }
  for (int i = 1; i <= m; ++i) {
    s.rowDual.push_back(glp_get_row_dual(p, i));
    s.rowStatus.push_back(statusOf(glp_get_row_stat(p, i)));
  }
  // The getters read from p, so the results must be copied out before this.
  glp_delete_prob(p);
  glp_free_env();  // GLPK keeps no state between calls, and leaves nothing behind
  return res;
}

}  // namespace qzrandom

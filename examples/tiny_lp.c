/*
 * The solver of tiny_lp.h. Every row gets a logical variable r_i = a_i x with
 * the row's bounds, so that the problem reads [A -I] z = 0 over the items
 * z = (x, r), each between its bounds. A basis is a choice of m items; the
 * others sit at a bound (a free one at 0). A basis whose values keep every
 * basic item within its bounds (primal feasible) and whose reduced costs
 * point into the bounds of every nonbasic item (dual feasible) is optimal.
 */
#include "tiny_lp.h"

#include <math.h>

#define MAXI TINY_LP_MAX_ITEMS

static const double kTol = 1e-9;

/* Entry (r, k) of [A -I]. */
static double entry(const TinyLp *lp, int r, int k) {
  if (k < lp->n) return lp->a[r * lp->n + k];
  return k - lp->n == r ? -1.0 : 0.0;
}

static double lowerOf(const TinyLp *lp, int k) {
  return k < lp->n ? lp->colLo[k] : lp->rowLo[k - lp->n];
}

static double upperOf(const TinyLp *lp, int k) {
  return k < lp->n ? lp->colUp[k] : lp->rowUp[k - lp->n];
}

static double costOf(const TinyLp *lp, int k) { return k < lp->n ? lp->cost[k] : 0.0; }

/* Solves mat * v = rhs for a k x k row-major matrix by Gaussian elimination
 * with partial pivoting; mat is destroyed, rhs becomes v. Returns 0 when the
 * matrix is singular. */
static int solveSquare(int k, double *mat, double *rhs) {
  for (int c = 0; c < k; ++c) {
    int pivot = c;
    for (int r = c + 1; r < k; ++r)
      if (fabs(mat[r * k + c]) > fabs(mat[pivot * k + c])) pivot = r;
    if (fabs(mat[pivot * k + c]) < 1e-12) return 0;
    if (pivot != c) {
      for (int q = 0; q < k; ++q) {
        const double t = mat[c * k + q];
        mat[c * k + q] = mat[pivot * k + q];
        mat[pivot * k + q] = t;
      }
      const double t = rhs[c];
      rhs[c] = rhs[pivot];
      rhs[pivot] = t;
    }
    for (int r = c + 1; r < k; ++r) {
      const double f = mat[r * k + c] / mat[c * k + c];
      if (f == 0.0) continue;
      for (int q = c; q < k; ++q) mat[r * k + q] -= f * mat[c * k + q];
      rhs[r] -= f * rhs[c];
    }
  }
  for (int c = k - 1; c >= 0; --c) {
    double v = rhs[c];
    for (int q = c + 1; q < k; ++q) v -= mat[c * k + q] * rhs[q];
    rhs[c] = v / mat[c * k + c];
  }
  return 1;
}

/* The values a nonbasic item may take: its finite bounds, or 0 when free. */
static int nonbasicChoices(const TinyLp *lp, int k, double value[2]) {
  const double lo = lowerOf(lp, k), up = upperOf(lp, k);
  const int loFinite = lo > -lp->infBound, upFinite = up < lp->infBound;
  int count = 0;
  if (loFinite) value[count++] = lo;
  if (upFinite && !(loFinite && up == lo)) value[count++] = up;
  if (count == 0) value[count++] = 0.0;
  return count;
}

/* Whether reduced cost dk lets nonbasic item k stay at value. */
static int dualFeasible(const TinyLp *lp, int k, double value, double dk) {
  const double lo = lowerOf(lp, k), up = upperOf(lp, k);
  const int atLo = lo > -lp->infBound && value == lo;
  const int atUp = up < lp->infBound && value == up;
  if (atLo && atUp) return 1; /* fixed: any sign */
  if (atLo) return dk >= -kTol;
  if (atUp) return dk <= kTol;
  return fabs(dk) <= kTol; /* free, at 0 */
}

/* Tries every setting of the nonbasic items of one basis. Returns 1 when an
 * optimal one was found (and written to out); sets *feasible when any
 * setting was primal feasible. */
static int tryBasis(const TinyLp *lp, const int *basic, const int *nonbasic,
                    TinyLpSolution *out, int *feasible) {
  const int m = lp->m, n = lp->n, items = n + m, nn = items - m;
  double choice[MAXI][2];
  int count[MAXI], pick[MAXI];
  for (int t = 0; t < nn; ++t) {
    count[t] = nonbasicChoices(lp, nonbasic[t], choice[t]);
    pick[t] = 0;
  }
  {
    double mat[MAXI * MAXI], rhs[MAXI];
    for (int r = 0; r < m; ++r) {
      rhs[r] = 0.0;
      for (int c = 0; c < m; ++c) mat[r * m + c] = entry(lp, r, basic[c]);
    }
    if (!solveSquare(m, mat, rhs)) return 0; /* not a basis */
  }
  for (;;) {
    double z[MAXI], rhs[MAXI], mat[MAXI * MAXI];
    for (int t = 0; t < nn; ++t) z[nonbasic[t]] = choice[t][pick[t]];
    for (int r = 0; r < m; ++r) {
      double s = 0.0;
      for (int t = 0; t < nn; ++t) s -= entry(lp, r, nonbasic[t]) * z[nonbasic[t]];
      rhs[r] = s;
      for (int c = 0; c < m; ++c) mat[r * m + c] = entry(lp, r, basic[c]);
    }
    int ok = solveSquare(m, mat, rhs);
    for (int c = 0; ok && c < m; ++c) {
      const int k = basic[c];
      const double lo = lowerOf(lp, k), up = upperOf(lp, k);
      z[k] = rhs[c];
      if (lo > -lp->infBound && z[k] < lo - kTol * (1 + fabs(lo))) ok = 0;
      if (up < lp->infBound && z[k] > up + kTol * (1 + fabs(up))) ok = 0;
    }
    if (ok) {
      *feasible = 1;
      /* Duals from B^T y = c_B, then d_k = c_k - (column k of [A -I])^T y. */
      double y[MAXI];
      for (int c = 0; c < m; ++c) {
        y[c] = costOf(lp, basic[c]);
        for (int r = 0; r < m; ++r) mat[c * m + r] = entry(lp, r, basic[c]);
      }
      if (solveSquare(m, mat, y)) {
        int optimal = 1;
        for (int t = 0; t < nn && optimal; ++t) {
          const int k = nonbasic[t];
          double dk = costOf(lp, k);
          for (int r = 0; r < m; ++r) dk -= entry(lp, r, k) * y[r];
          optimal = dualFeasible(lp, k, z[k], dk);
        }
        if (optimal) {
          out->objective = 0.0;
          for (int j = 0; j < n; ++j) {
            out->x[j] = z[j];
            out->d[j] = lp->cost[j];
            for (int r = 0; r < m; ++r) out->d[j] -= lp->a[r * n + j] * y[r];
            out->colBasic[j] = 0;
            out->objective += lp->cost[j] * z[j];
          }
          for (int i = 0; i < m; ++i) {
            out->rowAct[i] = z[n + i];
            out->y[i] = y[i];
            out->rowBasic[i] = 0;
          }
          for (int c = 0; c < m; ++c) {
            if (basic[c] < n)
              out->colBasic[basic[c]] = 1;
            else
              out->rowBasic[basic[c] - n] = 1;
          }
          return 1;
        }
      }
    }
    /* The next setting, counting through the choices like an odometer. */
    int t = 0;
    while (t < nn && ++pick[t] == count[t]) pick[t++] = 0;
    if (t == nn) return 0;
  }
}

int tinyLpSolve(const TinyLp *lp, TinyLpSolution *out) {
  const int m = lp->m, n = lp->n, items = n + m;
  if (m < 0 || n < 0 || items > MAXI) return TINY_LP_TOO_LARGE;
  int feasible = 0;
  for (unsigned mask = 0; mask < (1u << items); ++mask) {
    int basic[MAXI], nonbasic[MAXI], nb = 0, nn = 0;
    for (int k = 0; k < items; ++k) {
      if (mask & (1u << k))
        basic[nb++] = k;
      else
        nonbasic[nn++] = k;
    }
    if (nb != m) continue;
    if (tryBasis(lp, basic, nonbasic, out, &feasible)) return TINY_LP_OPTIMAL;
  }
  return feasible ? TINY_LP_UNBOUNDED : TINY_LP_INFEASIBLE;
}

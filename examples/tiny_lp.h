/*
 * A dense LP solver for the few rows and columns the examples leave after
 * presolve. It tries every basis, which is plain to follow and exact enough
 * for a handful of items, and far too slow for anything larger: hand real
 * models to a real LP solver.
 *
 *   minimise  cost^T x
 *   subject to rowLo <= A x <= rowUp,  colLo <= x <= colUp
 *
 * A bound at or beyond infBound in magnitude is infinite. Arrays are 0-based
 * here; the matrix is dense and row-major (a[i*n + j] is the entry of row i,
 * column j).
 */
#ifndef QZ_TINY_LP_H
#define QZ_TINY_LP_H

#ifdef __cplusplus
extern "C" {
#endif

/* Columns plus rows the solver takes at most. */
#define TINY_LP_MAX_ITEMS 12

enum {
  TINY_LP_OPTIMAL = 0,
  TINY_LP_INFEASIBLE = 1,
  TINY_LP_UNBOUNDED = 2, /* feasible, but no basis is optimal */
  TINY_LP_TOO_LARGE = 3  /* more than TINY_LP_MAX_ITEMS columns and rows */
};

typedef struct TinyLp {
  int m, n;
  const double *a;            /* m*n entries, row-major */
  const double *cost;         /* n */
  const double *colLo, *colUp; /* n */
  const double *rowLo, *rowUp; /* m */
  double infBound;
} TinyLp;

/* An optimal basic solution. Duals follow d = cost - A^T y: y_i >= 0 for a
 * row at its lower bound, <= 0 at its upper bound, 0 for a basic row. */
typedef struct TinyLpSolution {
  double x[TINY_LP_MAX_ITEMS];      /* column values */
  double rowAct[TINY_LP_MAX_ITEMS]; /* row activities A x */
  double y[TINY_LP_MAX_ITEMS];      /* row duals */
  double d[TINY_LP_MAX_ITEMS];      /* reduced costs */
  int colBasic[TINY_LP_MAX_ITEMS];  /* 1 basic, 0 nonbasic */
  int rowBasic[TINY_LP_MAX_ITEMS];
  double objective;                 /* cost^T x */
} TinyLpSolution;

/* Returns one of the TINY_LP_ codes; *out is set for TINY_LP_OPTIMAL only. */
int tinyLpSolve(const TinyLp *lp, TinyLpSolution *out);

#ifdef __cplusplus
}
#endif

#endif /* QZ_TINY_LP_H */

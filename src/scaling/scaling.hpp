// Scaling of the reduced problem: one factor s_j per active column and r_i per
// active row. The scaled problem has entries a_ij/(s_j*r_i), column values
// s_j*x_j, costs c_j/s_j, column bounds times s_j and row bounds and shifts
// over r_i; infinite bounds stay as they are. The factors are multiplied into
// scale, which postsolve and the caller use to map a solution back.
//
// Removed items get no factor (1.0): their entries are divided by the factor
// of their active partner only, and their slots keep what their removal
// recorded.
#pragma once

#include "common/model.hpp"

namespace qz::detail {

// The larger of two magnitudes, as std::fmax gives it for numbers (the
// entries are finite, so no NaN comes here), without its library call.
inline double largerOf(double a, double b) { return b > a ? b : a; }

// Work storage of one scaling run.
struct ScalingWork {
  Vec1<double> runScale;  // over items: the factors of this run
  Vec1<double> rowWork;   // over rows: row sums and row maxima
  Vec1<int> counts;       // over items: counted entries of each column and row
  // One slot per stored entry: the slot of entry p is logs[p]. Set by
  // runScaling to the part of the value array behind the stored entries.
  Vec1<double> logs;
};

// The geometric-mean iteration: log-factors gamma_j and rho_i that make
// ln|a_ij| - gamma_j - rho_i small over the counted entries, alternating
// column and row means. Reports "Pass k. Average def. D" per pass and ends
// with runScale holding e^gamma, e^rho (1.0 for items without counted
// entries) and every stored entry divided by its column's and row's factor.
// Reorders the entries of the active columns' areas: counted entries first,
// then the small ones, then those of removed rows.
void geometricScaling(PresolveParams& params, const Model& md, const ScalingWork& work,
                      int passLimit, double target);

// Divides every active column by its largest entry in an active row; the
// factors are multiplied into runScale.
void equilibrateColumns(const PresolveParams& params, const Model& md, Vec1<double> runScale);

// Divides every row by its largest entry in an active column (rows without
// one, and removed rows, by 1); the factors are multiplied into runScale from
// item n+1 on.
void equilibrateRows(const PresolveParams& params, const Model& md, Vec1<double> rowWork,
                     Vec1<double> runScale);

// One scaling run with the given method (every positive method is the
// geometric-mean iteration followed by column and row equilibration) and pass
// limit: the matrix is divided, costs, bounds and shifts follow, and the
// run's factors are multiplied into scale.
void scaleProblem(PresolveParams& params, Model& md, const ScalingWork& work, int method,
                  int passLimit);

// The driver's scaling step after the first presolve pass: runs scaleProblem
// with the method and pass limit of the parameter block when there is room
// for the log slots behind the stored entries (else "Not enough memory,
// scaling skipped"), then takes the scaling back for every column with
// colType > 0, marking it by a negative factor, and lays out the active parts
// of the columns again. valueCap is the capacity of the value array. True
// when the factors were applied: the row file no longer matches the columns
// then (entries that the factors take to zeroTol or below leave the active
// parts, tiny ones they lift above it join them).
bool runScaling(PresolveParams& params, Model& md, ScalingWork work, int valueCap);

}  // namespace qz::detail

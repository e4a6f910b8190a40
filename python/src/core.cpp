// qzpresolve._core: the extension module under the Python package. It moves
// LPs and solutions between numpy arrays and the C++ API (qzpresolve.hpp),
// runs presolve and postsolve with the GIL released, and reaches the tool's
// MPS reader, solution check and state file (the CLP bridge). The package's
// Python layer (qzpresolve/__init__.py) validates what users hand it, names
// the arguments in its errors and builds the LP objects; this layer works on
// LPs it has validated, and the C++ API checks them once more.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check.hpp"
#include "mps_files.hpp"
#include "qzpresolve.h"
#include "qzpresolve.hpp"
#include "state_file.hpp"

namespace py = pybind11;

namespace {

// HiGHS's basis status codes, as the package gives and takes them.
constexpr std::int8_t kAtLower = 0, kBasic = 1, kAtUpper = 2, kZero = 3;

// The tool's check tolerance (relative), the default of check().
constexpr double kCheckTolerance = 1e-6;

template <class T>
using Array = py::array_t<T, py::array::c_style | py::array::forcecast>;

// A 1-D array's entries as a vector; what is no array of numbers raises the
// conversion's TypeError.
template <class T>
std::vector<T> toVector(py::handle h, const char* what) {
  Array<T> a = Array<T>::ensure(h);
  if (!a) throw py::error_already_set();
  if (a.ndim() != 1)
    throw std::invalid_argument(std::string(what) + " is not a 1-D array");
  return std::vector<T>(a.data(), a.data() + a.size());
}

template <class T>
Array<T> toArray(const std::vector<T>& v) {
  return Array<T>(static_cast<py::ssize_t>(v.size()), v.data());
}

qz::Sense senseOf(const std::string& sense) {
  if (sense == "min") return qz::Sense::minimise;
  if (sense == "max") return qz::Sense::maximise;
  throw std::invalid_argument("sense '" + sense + "' is neither 'min' nor 'max'");
}

// The C++ LP of a qzpresolve.LP (whose A is a csc_matrix with sorted,
// summed entries).
qz::LP toLP(py::handle lp) {
  qz::LP out;
  py::object a = lp.attr("A");
  // A matrix swapped in after the LP was made must still be by columns.
  if (!py::hasattr(a, "format") || a.attr("format").cast<std::string>() != "csc")
    throw std::invalid_argument("the LP's A is no scipy.sparse csc_matrix");
  const py::tuple shape = a.attr("shape");
  out.numRows = shape[0].cast<int>();
  out.numCols = shape[1].cast<int>();
  out.colStart = toVector<int>(a.attr("indptr"), "A.indptr");
  out.rowIndex = toVector<int>(a.attr("indices"), "A.indices");
  out.value = toVector<double>(a.attr("data"), "A.data");
  out.cost = toVector<double>(lp.attr("c"), "c");
  out.colLower = toVector<double>(lp.attr("col_lower"), "col_lower");
  out.colUpper = toVector<double>(lp.attr("col_upper"), "col_upper");
  out.rowLower = toVector<double>(lp.attr("row_lower"), "row_lower");
  out.rowUpper = toVector<double>(lp.attr("row_upper"), "row_upper");
  py::object integer = lp.attr("integer");
  if (!integer.is_none()) {
    const std::vector<std::int8_t> flags = toVector<std::int8_t>(integer, "integer");
    out.integer.assign(flags.begin(), flags.end());
  }
  out.objOffset = lp.attr("offset").cast<double>();
  out.sense = senseOf(lp.attr("sense").cast<std::string>());
  return out;
}

// The parts of an LP, from which the Python layer builds a qzpresolve.LP.
py::dict fromLP(const qz::LP& lp) {
  py::dict d;
  d["shape"] = py::make_tuple(lp.numRows, lp.numCols);
  d["indptr"] = toArray(lp.colStart);
  d["indices"] = toArray(lp.rowIndex);
  d["data"] = toArray(lp.value);
  d["c"] = toArray(lp.cost);
  d["col_lower"] = toArray(lp.colLower);
  d["col_upper"] = toArray(lp.colUpper);
  d["row_lower"] = toArray(lp.rowLower);
  d["row_upper"] = toArray(lp.rowUpper);
  if (lp.integer.empty()) {
    d["integer"] = py::none();
  } else {
    std::vector<std::int8_t> flags(lp.integer.begin(), lp.integer.end());
    d["integer"] = toArray(flags);
  }
  d["offset"] = lp.objOffset;
  d["sense"] = lp.sense == qz::Sense::maximise ? "max" : "min";
  return d;
}

std::int8_t codeOf(qz::BasisStatus s) {
  switch (s) {
    case qz::BasisStatus::basic: return kBasic;
    case qz::BasisStatus::atLower: return kAtLower;
    case qz::BasisStatus::atUpper: return kAtUpper;
    case qz::BasisStatus::superbasic: return kZero;
  }
  return kZero;
}

// Codes were checked by the Python layer; anything else is refused here too.
qz::BasisStatus statusOf(std::int8_t code, const char* what, std::size_t k) {
  switch (code) {
    case kAtLower: return qz::BasisStatus::atLower;
    case kBasic: return qz::BasisStatus::basic;
    case kAtUpper: return qz::BasisStatus::atUpper;
    case kZero: return qz::BasisStatus::superbasic;
  }
  throw std::invalid_argument(std::string(what) + "[" + std::to_string(k) + "] is " +
                              std::to_string(code) + ", not a basis status (0 to 3)");
}

std::vector<qz::BasisStatus> statusVector(py::handle h, const char* what) {
  const std::vector<std::int8_t> codes = toVector<std::int8_t>(h, what);
  std::vector<qz::BasisStatus> out;
  out.reserve(codes.size());
  for (std::size_t k = 0; k < codes.size(); ++k) out.push_back(statusOf(codes[k], what, k));
  return out;
}

std::vector<std::int8_t> codes(const std::vector<qz::BasisStatus>& statuses) {
  std::vector<std::int8_t> out(statuses.size());
  for (std::size_t k = 0; k < statuses.size(); ++k) out[k] = codeOf(statuses[k]);
  return out;
}

// The words of an outcome. The library's dual infeasibility (an objective
// without bound, or no feasible point at all: presolve does not know which)
// is "infeasible or unbounded"; an outcome the C++ API adds later keeps its
// own words.
std::string statusText(qz::Outcome outcome) {
  switch (outcome) {
    case qz::Outcome::none: return "none";
    case qz::Outcome::reduced: return "reduced";
    case qz::Outcome::empty: return "empty";
    case qz::Outcome::infeasible: return "infeasible";
    case qz::Outcome::unbounded: return "infeasible or unbounded";
    case qz::Outcome::outOfRoom: return "out of room";
    default: return qz::toString(outcome);
  }
}

// A presolved LP: the presolver with its records, and the library's message
// lines of the presolve run.
class Presolved {
 public:
  Presolved() = default;
  Presolved(const Presolved&) = delete;
  Presolved& operator=(const Presolved&) = delete;

  // The message sink keeps the lines in this object; it runs on the thread
  // of presolve, without the GIL, and touches nothing of Python.
  qz::Options options(int mask, int boundMode, bool scaling) {
    qz::Options o;
    o.procedureMask = mask;
    o.boundMode = static_cast<qz::BoundMode>(boundMode);
    o.scaling = scaling;
    o.log = [this](std::string_view line) { messages_.emplace_back(line); };
    return o;
  }

  void presolve(const qz::LP& lp, qz::Options options) {
    presolver_.setOptions(std::move(options));
    {
      py::gil_scoped_release release;
      presolver_.presolve(lp);
    }
    dropLog();
  }

  void restore(const std::string& saved) {
    dropLog();
    presolver_.restoreState(saved);
  }

  std::string status() const { return statusText(presolver_.outcome()); }
  bool solvable() const {
    return presolver_.outcome() == qz::Outcome::reduced ||
           presolver_.outcome() == qz::Outcome::empty;
  }
  const qz::Presolver& presolver() const { return presolver_; }
  const std::vector<std::string>& messages() const { return messages_; }

  // Maps a solution of the reduced LP back. Without y only the values are
  // mapped (the duals go in as zeros and are not handed out); without
  // statuses the values and duals are mapped through the slack basis, which
  // any solution is consistent with, and no basis is handed out.
  py::dict postsolve(py::handle xIn, py::handle yIn, py::handle colIn, py::handle rowIn) const {
    if (!solvable())
      throw std::logic_error("nothing to postsolve: presolve's status is '" + status() + "'");
    const qz::LP& red = presolver_.reduced();
    qz::ReducedSolution rs;
    rs.x = toVector<double>(xIn, "x");
    const bool dualsKnown = !yIn.is_none();
    const bool basisKnown = !colIn.is_none();
    if (dualsKnown) {
      rs.rowDual = toVector<double>(yIn, "y");
    } else {
      rs.rowDual.assign(static_cast<std::size_t>(red.numRows), 0.0);
    }
    if (static_cast<int>(rs.x.size()) != red.numCols ||
        static_cast<int>(rs.rowDual.size()) != red.numRows)
      throw std::invalid_argument("the solution's sizes do not match the reduced LP");
    if (basisKnown) {
      rs.colStatus = statusVector(colIn, "col_status");
      rs.rowStatus = statusVector(rowIn, "row_status");
      if (static_cast<int>(rs.colStatus.size()) != red.numCols ||
          static_cast<int>(rs.rowStatus.size()) != red.numRows)
        throw std::invalid_argument("the basis's sizes do not match the reduced LP");
    } else {
      rs.colStatus.assign(static_cast<std::size_t>(red.numCols), qz::BasisStatus::atLower);
      rs.rowStatus.assign(static_cast<std::size_t>(red.numRows), qz::BasisStatus::basic);
    }
    qz::Solution full;
    {
      py::gil_scoped_release release;
      // The reduced costs of the reduced LP, d = c - A'y.
      rs.reducedCost = red.cost;
      for (int j = 0; j < red.numCols; ++j)
        for (int p = red.colStart[j]; p < red.colStart[j + 1]; ++p)
          rs.reducedCost[j] -= red.value[p] * rs.rowDual[red.rowIndex[p]];
      full = presolver_.postsolve(rs);
    }
    py::dict d;
    d["x"] = toArray(full.x);
    d["row_activity"] = toArray(full.rowActivity);
    d["objective"] = full.objective;
    if (dualsKnown) {
      d["y"] = toArray(full.rowDual);
      d["d"] = toArray(full.reducedCost);
    } else {
      d["y"] = py::none();
      d["d"] = py::none();
    }
    if (basisKnown) {
      d["col_status"] = toArray(codes(full.colStatus));
      d["row_status"] = toArray(codes(full.rowStatus));
    } else {
      d["col_status"] = py::none();
      d["row_status"] = py::none();
    }
    return d;
  }

  // Writes the tool's state file: `qzpresolve postsolve --state` reads it.
  void save(const std::string& path, const std::string& modelName,
            std::vector<std::string> rowNames, std::vector<std::string> colNames) const {
    if (!solvable())
      throw std::logic_error("nothing to save: presolve's status is '" + status() + "'");
    qzclp::ToolState state;
    state.modelName = modelName;
    state.rowNames = std::move(rowNames);
    state.colNames = std::move(colNames);
    state.presolver = presolver_.saveState();
    try {
      qzclp::writeStateFile(path, state);
    } catch (const std::runtime_error& e) {
      PyErr_SetString(PyExc_OSError, e.what());
      throw py::error_already_set();
    }
  }

 private:
  // Postsolve runs with the presolver's sink: without one, threads that
  // postsolve with this object at once share nothing they write.
  void dropLog() {
    qz::Options o = presolver_.options();
    o.log = nullptr;
    presolver_.setOptions(std::move(o));
  }

  qz::Presolver presolver_;
  std::vector<std::string> messages_;
};

std::unique_ptr<Presolved> presolve(py::handle lp, int mask, int boundMode, bool scaling) {
  const qz::LP l = toLP(lp);
  auto p = std::make_unique<Presolved>();
  p->presolve(l, p->options(mask, boundMode, scaling));
  return p;
}

// Reads a state file; the Presolved with the model's name and item names.
py::tuple load(const std::string& path) {
  qzclp::ToolState state;
  try {
    state = qzclp::readStateFile(path);
  } catch (const std::runtime_error& e) {
    throw py::value_error(e.what());
  }
  auto p = std::make_unique<Presolved>();
  try {
    p->restore(state.presolver);
  } catch (const std::invalid_argument& e) {
    throw py::value_error(path + ": " + e.what());
  }
  const qz::LP& original = p->presolver().original();
  if (static_cast<int>(state.rowNames.size()) != original.numRows ||
      static_cast<int>(state.colNames.size()) != original.numCols)
    throw py::value_error(path + ": " + std::to_string(state.rowNames.size()) +
                          " row names and " + std::to_string(state.colNames.size()) +
                          " column names for a model of " + std::to_string(original.numRows) +
                          " rows and " + std::to_string(original.numCols) + " columns");
  return py::make_tuple(std::move(p), state.modelName, state.rowNames, state.colNames);
}

py::dict readMps(const std::string& path) {
  qzclp::MpsModel model;
  std::string fault;
  {
    py::gil_scoped_release release;
    try {
      model = qzclp::readMps(path);
    } catch (const std::runtime_error& e) {
      fault = e.what();
    }
  }
  if (!fault.empty()) throw py::value_error(fault);
  py::dict d = fromLP(model.lp);
  d["name"] = model.name;
  d["row_names"] = model.rowNames;
  d["col_names"] = model.colNames;
  d["crossed"] = model.crossedBound;
  return d;
}

// The tool's check of a full solution against an LP. Without duals only the
// primal side is measured (the dual measures come back as None).
py::dict check(py::handle lp, py::handle sol, double tol, py::handle rowNames,
               py::handle colNames) {
  const qz::LP l = toLP(lp);
  qz::Solution s;
  s.x = toVector<double>(sol.attr("x"), "x");
  s.rowActivity = toVector<double>(sol.attr("row_activity"), "row_activity");
  s.objective = sol.attr("objective").cast<double>();
  py::object y = sol.attr("y"), colStatus = sol.attr("col_status");
  const bool dualsKnown = !y.is_none();
  const bool basisKnown = dualsKnown && !colStatus.is_none();
  if (dualsKnown) {
    s.rowDual = toVector<double>(y, "y");
    s.reducedCost = toVector<double>(sol.attr("d"), "d");
  } else {
    s.rowDual.assign(static_cast<std::size_t>(l.numRows), 0.0);
    s.reducedCost = l.cost;
  }
  if (basisKnown) {
    s.colStatus = statusVector(colStatus, "col_status");
    s.rowStatus = statusVector(sol.attr("row_status"), "row_status");
  } else {
    s.colStatus.assign(s.x.size(), qz::BasisStatus::atLower);
    s.rowStatus.assign(s.rowActivity.size(), qz::BasisStatus::basic);
  }
  std::vector<std::string> rows, cols;
  if (!rowNames.is_none()) rows = rowNames.cast<std::vector<std::string>>();
  if (!colNames.is_none()) cols = colNames.cast<std::vector<std::string>>();
  qzclp::Verification v;
  {
    py::gil_scoped_release release;
    v = qzclp::verify(l, s, tol, rows.empty() ? nullptr : &rows, cols.empty() ? nullptr : &cols,
                      basisKnown);
  }
  py::dict d;
  const bool primalOk = v.primalInfeasibility <= tol && v.activityError <= tol;
  d["passed"] = dualsKnown ? v.passed(tol) : primalOk;
  d["objective"] = v.objective;
  d["primal_infeasibility"] = v.primalInfeasibility;
  d["primal_where"] = v.primalWhere;
  d["activity_error"] = v.activityError;
  d["activity_where"] = v.activityWhere;
  d["duals_checked"] = dualsKnown;
  d["basis_checked"] = basisKnown;
  if (dualsKnown) {
    d["dual_residual"] = v.dualResidual;
    d["dual_where"] = v.dualWhere;
    d["dual_sign_violation"] = v.dualSignViolation;
    d["sign_where"] = v.signWhere;
    d["summary"] = v.summary();
  } else {
    d["dual_residual"] = py::none();
    d["dual_where"] = "";
    d["dual_sign_violation"] = py::none();
    d["sign_where"] = "";
    d["summary"] = py::none();
  }
  if (basisKnown) {
    d["basic_count"] = v.basicCount;
    d["expected_basic"] = v.expectedBasic;
  } else {
    d["basic_count"] = py::none();
    d["expected_basic"] = py::none();
  }
  return d;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The C++ side of qzpresolve: presolve, postsolve, MPS files, the check and the state "
            "file. Use the package qzpresolve, not this module.";

  py::class_<Presolved>(m, "Presolved")
      .def_property_readonly("status", &Presolved::status)
      .def_property_readonly("solvable", &Presolved::solvable)
      .def_property_readonly("messages", &Presolved::messages)
      .def("reduced", [](const Presolved& p) { return fromLP(p.presolver().reduced()); })
      .def("original", [](const Presolved& p) { return fromLP(p.presolver().original()); })
      .def("original_rows", [](const Presolved& p) { return toArray(p.presolver().originalRows()); })
      .def("original_cols", [](const Presolved& p) { return toArray(p.presolver().originalCols()); })
      .def("options", [](const Presolved& p) {
        const qz::Options& o = p.presolver().options();
        return py::make_tuple(o.procedureMask, static_cast<int>(o.boundMode), o.scaling);
      })
      .def("postsolve", &Presolved::postsolve)
      .def("save", &Presolved::save);

  m.def("presolve", &presolve, "presolve(lp, mask, bound_mode, scaling): presolves a checked LP.");
  m.def("load", &load, "load(path): (Presolved, model name, row names, column names) of a state file.");
  m.def("read_mps", &readMps, "read_mps(path): the parts of the LP of an MPS file.");
  m.def("check", &check, "check(lp, sol, tol, row_names, col_names): the tool's check.");

  py::dict procedures;
  procedures["rowsng"] = static_cast<int>(QZ_PROC_ROWSNG);
  procedures["colsng"] = static_cast<int>(QZ_PROC_COLSNG);
  procedures["rowact"] = static_cast<int>(QZ_PROC_ROWACT);
  procedures["chepdu"] = static_cast<int>(QZ_PROC_CHEPDU);
  procedures["duchek"] = static_cast<int>(QZ_PROC_DUCHEK);
  procedures["bndchk"] = static_cast<int>(QZ_PROC_BNDCHK);
  procedures["duplicates"] = static_cast<int>(QZ_PROC_DUPLICATES);
  procedures["dblrow"] = static_cast<int>(QZ_PROC_DBLROW);
  procedures["aggregate"] = static_cast<int>(QZ_PROC_AGGREGATE);
  procedures["deprows"] = static_cast<int>(QZ_PROC_DEPROWS);
  procedures["sparser"] = static_cast<int>(QZ_PROC_SPARSER);
  procedures["dual_rows"] = static_cast<int>(QZ_PROC_DUAL_ROWS);
  procedures["parcol"] = static_cast<int>(QZ_PROC_PARCOL);
  procedures["redrow"] = static_cast<int>(QZ_PROC_REDROW);
  procedures["slacks"] = static_cast<int>(QZ_PROC_SLACK);
  procedures["implfree"] = static_cast<int>(QZ_PROC_IMPLFREE);
  procedures["frcsng"] = static_cast<int>(QZ_PROC_FORCED_SLACK);
  m.attr("PROCEDURES") = procedures;
  m.attr("DEFAULT_MASK") = qz::Options{}.procedureMask;
  m.attr("CHECK_TOLERANCE") = kCheckTolerance;
  m.attr("LIBRARY_VERSION") = std::string(libqzpresolve_version);
  m.attr("AT_LOWER") = kAtLower;
  m.attr("BASIC") = kBasic;
  m.attr("AT_UPPER") = kAtUpper;
  m.attr("ZERO") = kZero;
}

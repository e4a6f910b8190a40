// qz_tile: a large LP made of Netlib models, for the benchmark's growth runs.
//
//   qz_tile --nnz TARGET [--links L] [--seed S] OUT.mps[.gz] MODEL.mps[.gz] ...
//
// The models are copied onto the diagonal, in the order given and round again,
// until the copies hold at least TARGET nonzeros. Copy k's rows and columns are
// named "k<k>_<name>", so that every name is unique. L linking rows couple the
// copies: linking row l has one entry in every copy, on a column picked at
// random (seeded), with coefficient +-1 and the range [-R, R], R = 1e6 times
// the number of copies. The copies keep their own optima when the range does
// not bind, so the LP stays feasible and bounded whenever its pieces are; the
// linking rows only keep a presolve from seeing K independent blocks.
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "mps_files.hpp"

namespace {

const char* const kUsage =
    "usage: qz_tile --nnz TARGET [--links L] [--seed S] OUT.mps[.gz] MODEL.mps[.gz] ...\n"
    "Copies the models onto the diagonal, in order and round again, until the copies hold\n"
    "at least TARGET nonzeros, couples them by L linking rows (default 5) and writes the\n"
    "LP as MPS (gzipped when OUT ends in .gz).\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

long long parseCount(const std::string& flag, const char* text) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);  // 1e6 is a count too
  if (*text == '\0' || *end != '\0' || !(v >= 0) || v > 2e9)
    throw UsageError(flag + ": '" + text + "' is not a count up to 2e9");
  return static_cast<long long>(v);
}

struct Tiled {
  qz::LP lp;
  std::vector<std::string> rowNames, colNames;
  int copies = 0;
};

// Appends copy k of piece to the tiled LP.
void appendCopy(Tiled& t, const qzclp::MpsModel& piece, int k) {
  qz::LP& lp = t.lp;
  const qz::LP& p = piece.lp;
  if (p.sense != qz::Sense::minimise)
    throw std::runtime_error(piece.name + ": a maximisation cannot be tiled with minimisations");
  std::string prefix = "k";
  prefix += std::to_string(k);
  prefix += '_';
  const int rowBase = lp.numRows;
  const int nnzBase = lp.colStart.back();
  for (int j = 0; j < p.numCols; ++j) {
    for (int q = p.colStart[j]; q < p.colStart[j + 1]; ++q) {
      lp.rowIndex.push_back(rowBase + p.rowIndex[q]);
      lp.value.push_back(p.value[q]);
    }
    lp.colStart.push_back(nnzBase + p.colStart[j + 1]);
    t.colNames.push_back(prefix);
    t.colNames.back() += piece.colNames[j];
  }
  lp.cost.insert(lp.cost.end(), p.cost.begin(), p.cost.end());
  lp.colLower.insert(lp.colLower.end(), p.colLower.begin(), p.colLower.end());
  lp.colUpper.insert(lp.colUpper.end(), p.colUpper.begin(), p.colUpper.end());
  lp.rowLower.insert(lp.rowLower.end(), p.rowLower.begin(), p.rowLower.end());
  lp.rowUpper.insert(lp.rowUpper.end(), p.rowUpper.begin(), p.rowUpper.end());
  for (int i = 0; i < p.numRows; ++i) {
    t.rowNames.push_back(prefix);
    t.rowNames.back() += piece.rowNames[i];
  }
  lp.numCols += p.numCols;
  lp.numRows += p.numRows;
  lp.objOffset += p.objOffset;
  ++t.copies;
}

// Adds the linking rows: row l takes one column of every copy. The entries go
// into the columns' lists, so the matrix is rebuilt by columns.
void addLinkingRows(Tiled& t, const std::vector<int>& firstCol, int links, unsigned seed) {
  qz::LP& lp = t.lp;
  const int n = lp.numCols;
  const int copies = t.copies;
  std::mt19937 random(seed);
  std::vector<std::vector<std::pair<int, double>>> extra(n);
  for (int l = 0; l < links; ++l) {
    for (int k = 0; k < copies; ++k) {
      const int begin = firstCol[k], end = firstCol[k + 1];
      if (begin == end) continue;
      std::uniform_int_distribution<int> pick(begin, end - 1);
      const int j = pick(random);  // one pick per copy and row: no entry twice
      extra[j].push_back({lp.numRows + l, (random() & 1) != 0 ? 1.0 : -1.0});
    }
  }
  std::vector<int> start(1, 0);
  std::vector<int> index;
  std::vector<double> value;
  index.reserve(lp.rowIndex.size() + static_cast<std::size_t>(links) * copies);
  value.reserve(index.capacity());
  for (int j = 0; j < n; ++j) {
    for (int q = lp.colStart[j]; q < lp.colStart[j + 1]; ++q) {
      index.push_back(lp.rowIndex[q]);
      value.push_back(lp.value[q]);
    }
    for (const auto& [row, a] : extra[j]) {
      index.push_back(row);
      value.push_back(a);
    }
    start.push_back(static_cast<int>(index.size()));
  }
  lp.colStart = std::move(start);
  lp.rowIndex = std::move(index);
  lp.value = std::move(value);
  const double range = 1e6 * copies;
  for (int l = 0; l < links; ++l) {
    lp.rowLower.push_back(-range);
    lp.rowUpper.push_back(range);
    t.rowNames.push_back("link");
    t.rowNames.back() += std::to_string(l);
  }
  lp.numRows += links;
}

int run(int argc, char** argv) {
  long long target = -1;
  int links = 5;
  unsigned seed = 1;
  std::vector<std::string> files;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    auto value = [&]() -> const char* {
      if (k + 1 >= argc) throw UsageError(arg + " needs a value");
      return argv[++k];
    };
    if (arg == "--nnz") {
      target = parseCount(arg, value());
    } else if (arg == "--links") {
      links = static_cast<int>(parseCount(arg, value()));
      if (links > 1000) throw UsageError("--links: at most 1000 linking rows");
    } else if (arg == "--seed") {
      seed = static_cast<unsigned>(parseCount(arg, value()));
    } else if (!arg.empty() && arg[0] == '-') {
      throw UsageError("unknown option '" + arg + "'");
    } else {
      files.push_back(arg);
    }
  }
  if (target < 0) throw UsageError("--nnz is missing");
  if (files.size() < 2) throw UsageError("give the output file and at least one model");
  const std::string out = files.front();
  files.erase(files.begin());

  std::vector<qzclp::MpsModel> pieces;
  for (const std::string& f : files) {
    pieces.push_back(qzclp::readMps(f));
    if (pieces.back().lp.colStart.back() == 0)
      throw std::runtime_error(f + ": a model without nonzeros does not tile");
  }
  Tiled t;
  t.lp.colStart.push_back(0);
  std::vector<int> firstCol(1, 0);
  const long long limit = std::numeric_limits<int>::max() / 8;
  for (std::size_t next = 0; t.lp.colStart.back() < target; next = (next + 1) % pieces.size()) {
    if (t.lp.colStart.back() + pieces[next].lp.colStart.back() > limit)
      throw std::runtime_error("--nnz " + std::to_string(target) + " is beyond what one LP holds here");
    appendCopy(t, pieces[next], t.copies);
    firstCol.push_back(t.lp.numCols);
  }
  addLinkingRows(t, firstCol, links, seed);
  qzclp::writeMps(out, t.lp, "TILED", t.rowNames, t.colNames);
  std::printf("%s: %d copies, %d rows, %d columns, %d nonzeros\n", out.c_str(), t.copies,
              t.lp.numRows, t.lp.numCols, t.lp.colStart.back());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    for (int k = 1; k < argc; ++k)
      if (std::string(argv[k]) == "--help" || std::string(argv[k]) == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
      }
    return run(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "qz_tile: %s\n%s", e.what(), kUsage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qz_tile: %s\n", e.what());
    return 2;
  }
}

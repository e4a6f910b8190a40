// The strength guard: the rows, columns and nonzeros that presolve leaves on
// each Netlib model with the default options, compared with the table
// strength.txt beside this file. The round trip checks that every answer is
// right; only this table sees a change that makes presolve remove less. A
// model whose rows, columns or nonzeros differ from the table fails the test,
// weaker or stronger, until the table is rewritten in the same commit as the
// change that moved it, with the reason: scripts/update-strength (or this
// test with QZ_UPDATE_STRENGTH=1) rewrites it from the models.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "model_set.hpp"
#include "mps_files.hpp"
#include "qzpresolve.hpp"

namespace {

namespace fs = std::filesystem;

// What presolve left of one model: the reduced sizes, or the outcome when
// there is no reduced LP.
struct Left {
  std::string outcome;  // "reduced" or "empty", else the outcome that ended presolve
  long rows = 0, cols = 0, nonzeros = 0;
  bool hasLP() const { return outcome == "reduced"; }
};

// Weaker: the table's run had a reduced LP and this one has none (out of
// room, say), or keeps more of any count. Stronger: nothing more and
// something less.
bool weaker(const Left& now, const Left& table) {
  if (table.hasLP() != now.hasLP()) return table.hasLP();
  return now.rows > table.rows || now.cols > table.cols || now.nonzeros > table.nonzeros;
}

bool stronger(const Left& now, const Left& table) {
  return !weaker(now, table) &&
         (now.rows < table.rows || now.cols < table.cols || now.nonzeros < table.nonzeros ||
          now.outcome != table.outcome);
}

std::string text(const Left& l) {
  std::ostringstream out;
  out << l.rows << " rows, " << l.cols << " columns, " << l.nonzeros << " nonzeros";
  if (l.outcome != "reduced") out << " (" << l.outcome << ")";
  return out.str();
}

// Lines "model rows columns nonzeros [outcome]"; '#' starts a comment line.
std::map<std::string, Left> readTable(const fs::path& file) {
  std::map<std::string, Left> table;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name;
    Left l;
    words >> name >> l.rows >> l.cols >> l.nonzeros;
    if (!(words >> l.outcome)) l.outcome = "reduced";
    table[name] = l;
  }
  return table;
}

void writeTable(const fs::path& file, const std::map<std::string, Left>& table) {
  std::ofstream out(file);
  out << "# What presolve leaves of each Netlib model with the default options\n"
         "# (procedure mask " << qz::Options{}.procedureMask
      << ", bound mode 0, scaling on): rows, columns and\n"
         "# nonzeros of the reduced LP. Written by scripts/update-strength. A model\n"
         "# presolve leaves larger fails the strength test; rewrite the table when\n"
         "# a change reduces more, and say why in the commit.\n"
         "# model     rows   cols    nnz\n";
  for (const auto& [name, l] : table) {
    char line[128];
    std::snprintf(line, sizeof line, "%-10s %6ld %6ld %7ld", name.c_str(), l.rows, l.cols,
                  l.nonzeros);
    out << line;
    if (l.outcome != "reduced") out << ' ' << l.outcome;
    out << '\n';
  }
}

TEST(StrengthGuard, EveryModelKeepsItsReducedSize) {
  const fs::path dir = qzclp::findModelDir(QZ_DEFAULT_NETLIB_DIR);
  if (dir.empty())
    GTEST_SKIP() << "no Netlib folder: set QZ_NETLIB_DIR, or put the models at "
                 << QZ_DEFAULT_NETLIB_DIR;
  const fs::path tableFile = QZ_STRENGTH_TABLE;
  const char* update = std::getenv("QZ_UPDATE_STRENGTH");
  const bool rewrite = update != nullptr && std::string(update) == "1";
  const std::map<std::string, Left> table = readTable(tableFile);
  if (!rewrite) {
    ASSERT_FALSE(table.empty()) << "no table in " << tableFile;
  }

  std::map<std::string, Left> now;
  long weakerModels = 0, strongerModels = 0;
  for (const auto& [name, file] : qzclp::modelFiles(dir)) {
    qz::Presolver presolver;  // the default options
    Left l;
    try {
      const qzclp::MpsModel model = qzclp::readMps(file.string());
      const qz::Outcome outcome = presolver.presolve(model.lp);
      l.outcome = qz::toString(outcome);
      if (outcome == qz::Outcome::reduced || outcome == qz::Outcome::empty) {
        const qz::LP& r = presolver.reduced();
        l.outcome = "reduced";
        l.rows = r.numRows;
        l.cols = r.numCols;
        l.nonzeros = r.colStart.empty() ? 0 : r.colStart[r.numCols];
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << ": " << e.what();
      continue;
    }
    now[name] = l;
    if (rewrite) continue;
    const auto entry = table.find(name);
    if (entry == table.end()) {
      ADD_FAILURE() << name << ": not in the table; presolve leaves " << text(l);
      ++weakerModels;
    } else if (weaker(l, entry->second)) {
      ADD_FAILURE() << name << ": weaker: presolve leaves " << text(l) << ", the table says "
                    << text(entry->second);
      ++weakerModels;
    } else if (stronger(l, entry->second)) {
      ADD_FAILURE() << name << ": stronger: presolve leaves " << text(l) << ", the table says "
                    << text(entry->second);
      ++strongerModels;
    }
  }
  if (rewrite) {
    writeTable(tableFile, now);
    std::printf("wrote %zu models to %s\n", now.size(), tableFile.c_str());
    return;
  }
  // A model of the table that the folder lacks is no fault (QZ_NETLIB_DIR
  // may name a subset), but is said.
  for (const auto& [name, l] : table)
    if (now.find(name) == now.end()) std::printf("%s: in the table, not in %s\n", name.c_str(), dir.c_str());
  if (strongerModels > 0)
    ADD_FAILURE() << strongerModels << " models are reduced further than the table says: run "
                  << "scripts/update-strength and commit the table with the change";
  if (weakerModels > 0)
    ADD_FAILURE() << weakerModels << " models are reduced less than the table says: if the "
                  << "change is meant, run scripts/update-strength and give the reason in the "
                  << "commit";
}

}  // namespace

// The tool's files: the state file of `presolve --state` and the solution
// files postsolve reads and writes (GLPK's glpsol -w format and the tool's
// own text format). Good files read back to what was written; every broken
// one is refused with one line naming the file and the fault.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "atomic_file.hpp"
#include "clp_solver.hpp"
#include "highs_files.hpp"
#include "model_files.hpp"
#include "mps_files.hpp"
#include "scratch.hpp"
#include "solution_file.hpp"
#include "solution_input.hpp"
#include "state_file.hpp"

namespace {

namespace fs = std::filesystem;
constexpr double kInf = std::numeric_limits<double>::infinity();

fs::path scratch(const std::string& name) { return testScratch(QZ_TOOL_FILES_WORK_DIR, name); }

// The error a call throws ("" when it throws none).
std::string errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// ---------------------------------------------------------------- state file

qzclp::ToolState sampleState() {
  qzclp::ToolState s;
  s.modelName = "SAMPLE";
  s.constantColumn = "QZ_OBJ_CONSTANT";
  s.objsenseSection = false;
  s.rowNames = {"R1", "R2", "A ROW WITH BLANKS"};
  s.colNames = {"X", "Y"};
  s.presolver = std::string("QZSTATE1\0\x01\xff bytes", 18);
  return s;
}

// Bytes of a state file, and the helpers that edit them as the format says:
// the header is 20 bytes (magic, u32 version, u64 length), the last 8 the
// FNV-1a hash of all before; version 2 puts the payload's length and the
// deflated payload between them, version 1 the payload as it is.
std::uint64_t fnv1a(const std::string& data) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : data) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string little(std::uint64_t v, int bytes) {
  std::string out;
  for (int k = 0; k < bytes; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
  return out;
}

// A state file of the payload, well framed and with a right checksum: as it
// is (version 1), or deflated (version 2) with the payload's length given as
// size.
std::string framed(const std::string& payload) {
  std::string out = "QZPSTATE" + little(1, 4) + little(payload.size(), 8) + payload;
  return out + little(fnv1a(out), 8);
}
std::string deflatedFrame(const std::string& payload, std::uint64_t size) {
  uLongf length = compressBound(payload.size());
  std::string packed(length, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &length,
            reinterpret_cast<const Bytef*>(payload.data()), payload.size(), Z_BEST_SPEED);
  packed.resize(length);
  std::string out = "QZPSTATE" + little(2, 4) + little(packed.size() + 8, 8) + little(size, 8) +
                    packed;
  return out + little(fnv1a(out), 8);
}

// The payload of a version-2 file.
std::string payloadOf(const std::string& file) {
  std::uint64_t size = 0;
  for (int k = 7; k >= 0; --k) size = (size << 8) | static_cast<unsigned char>(file[20 + k]);
  std::string payload(size, '\0');
  uLongf got = size;
  uncompress(reinterpret_cast<Bytef*>(payload.data()), &got,
             reinterpret_cast<const Bytef*>(file.data() + 28), file.size() - 36);
  return payload;
}

TEST(StateFile, ReadsBackWhatItWrote) {
  const fs::path file = scratch("state.qzs");
  const qzclp::ToolState s = sampleState();
  qzclp::writeStateFile(file.string(), s);
  const qzclp::ToolState back = qzclp::readStateFile(file.string());
  EXPECT_EQ(back.modelName, s.modelName);
  EXPECT_EQ(back.constantColumn, s.constantColumn);
  EXPECT_EQ(back.objsenseSection, s.objsenseSection);
  EXPECT_EQ(back.rowNames, s.rowNames);
  EXPECT_EQ(back.colNames, s.colNames);
  EXPECT_EQ(back.presolver, s.presolver);
  // The helpers above frame a file as the writer does (version 2, deflated),
  // and the same payload as it is (version 1) reads back the same.
  const std::string bytes = readFile(file);
  const std::string payload = payloadOf(bytes);
  EXPECT_EQ(deflatedFrame(payload, payload.size()), bytes);
  writeFile(file, framed(payload));
  const qzclp::ToolState stored = qzclp::readStateFile(file.string());
  EXPECT_EQ(stored.rowNames, s.rowNames);
  EXPECT_EQ(stored.presolver, s.presolver);
}

TEST(StateFile, EveryTruncationAndEveryChangedByteIsRefused) {
  const fs::path file = scratch("state.qzs");
  qzclp::writeStateFile(file.string(), sampleState());
  const std::string good = readFile(file);
  const fs::path broken = scratch("broken.qzs");
  for (std::size_t size = 0; size < good.size(); ++size) {
    writeFile(broken, good.substr(0, size));
    EXPECT_NE(errorOf([&] { qzclp::readStateFile(broken.string()); }), "") << "size " << size;
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    writeFile(broken, bytes);
    EXPECT_NE(errorOf([&] { qzclp::readStateFile(broken.string()); }), "") << "byte " << at;
  }
}

struct StateFault {
  std::string name;
  std::function<std::string(const std::string& good)> bytes;
  std::string error;  // what the message must hold after "PATH: "
};

void PrintTo(const StateFault& f, std::ostream* os) { *os << f.name; }

std::vector<StateFault> stateFaults() {
  // A payload whose parts are given one by one: name, constant column,
  // flags, row names, column names, presolver bytes.
  auto payload = [](std::uint64_t flags, std::uint32_t rowCount, const std::string& tail) {
    return little(6, 4) + "SAMPLE" + little(0, 4) + little(flags, 1) + little(rowCount, 4) + tail;
  };
  return {
      {"empty", [](const std::string&) { return std::string(); },
       "not a qzpresolve state file (no magic word \"QZPSTATE\" at its start)"},
      {"another_magic", [](const std::string& g) { return "QZSTATE1" + g.substr(8); },
       "not a qzpresolve state file"},
      {"cut_in_the_header", [](const std::string& g) { return g.substr(0, 15); },
       "truncated: 15 bytes, less than a header"},
      {"another_version",
       [](const std::string& g) { return g.substr(0, 8) + little(3, 4) + g.substr(12); },
       "state format version 3, this build reads versions 1 and 2"},
      // The payload's length is checked against what deflate can make of
      // the bytes there before anything is allocated, and against what they
      // inflate to.
      {"payload_longer_than_deflate_makes",
       [](const std::string& g) { return deflatedFrame(payloadOf(g), 1ull << 40); },
       "a payload of 1099511627776 bytes cannot come from"},
      {"payload_longer_than_announced",
       [](const std::string& g) {
         const std::string p = payloadOf(g);
         return deflatedFrame(p, p.size() - 1);
       },
       "the payload does not inflate to the "},
      {"cut_in_the_payload", [](const std::string& g) { return g.substr(0, g.size() - 9); },
       "truncated: "},
      {"bytes_behind_the_end", [](const std::string& g) { return g + "more"; },
       "4 bytes past the end the header announces"},
      {"changed_payload",
       [](const std::string& g) {
         std::string b = g;
         b[24] = static_cast<char>(b[24] ^ 1);
         return b;
       },
       "checksum mismatch (the file is corrupted)"},
      {"unknown_flags", [=](const std::string&) { return framed(payload(6, 0, "")); },
       "unknown flags 6"},
      {"more_names_than_the_file_holds",
       [=](const std::string&) { return framed(payload(0, 1000000, "")); },
       "the row names: more than the file holds"},
      {"name_longer_than_the_file",
       [=](const std::string&) { return framed(payload(0, 1, little(5000, 4) + "R1")); },
       "the state is cut short in the row names"},
      {"no_presolver_state",
       [=](const std::string&) { return framed(payload(0, 0, little(0, 4))); },
       "the state is cut short in the presolver's state"},
      {"bytes_behind_the_presolver_state",
       [=](const std::string&) {
         return framed(payload(0, 0, little(0, 4) + little(2, 8) + "ab" + "extra"));
       },
       "bytes behind the presolver's state"},
  };
}

class StateFileFaults : public ::testing::TestWithParam<StateFault> {};

TEST_P(StateFileFaults, NamesTheFault) {
  const fs::path file = scratch("state.qzs");
  qzclp::writeStateFile(file.string(), sampleState());
  const fs::path broken = scratch(GetParam().name + ".qzs");
  writeFile(broken, GetParam().bytes(readFile(file)));
  const std::string error = errorOf([&] { qzclp::readStateFile(broken.string()); });
  EXPECT_EQ(error.rfind(broken.string() + ": ", 0), 0u) << error;
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, StateFileFaults, ::testing::ValuesIn(stateFaults()),
                         [](const auto& info) { return info.param.name; });

TEST(StateFile, MissingFileAndFolderAreNamed) {
  const fs::path missing = scratch("missing.qzs");
  EXPECT_EQ(errorOf([&] { qzclp::readStateFile(missing.string()); }),
            missing.string() + ": no such file");
  const fs::path folder = scratch("a-folder");
  fs::create_directories(folder);
  EXPECT_EQ(errorOf([&] { qzclp::readStateFile(folder.string()); }),
            folder.string() + ": not a file");
}

// ------------------------------------------------------------ atomic writes

TEST(AtomicWrite, ReplacesTheFileAndLeavesNoTemporaryFile) {
  const fs::path dir = scratch("atomic");
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "out.txt";
  writeFile(file, "old contents");
  qzclp::writeFileAtomically(file.string(), "new");
  EXPECT_EQ(readFile(file), "new");
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    ++entries;
    EXPECT_EQ(e.path().filename(), "out.txt");
  }
  EXPECT_EQ(entries, 1);
  const fs::path nowhere = dir / "no-such-folder" / "out.txt";
  EXPECT_EQ(errorOf([&] { qzclp::writeFileAtomically(nowhere.string(), "x"); }),
            nowhere.string() + ": cannot write the file (No such file or directory)");
}

// ------------------------------------------------------------- model files

// The largest distance in units of the last place between two vectors.
long ulpsApart(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return std::numeric_limits<long>::max();
  long worst = 0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k] == b[k]) continue;
    if (std::isinf(a[k]) || std::isinf(b[k])) return std::numeric_limits<long>::max();
    long steps = 0;
    for (double v = a[k]; v != b[k] && steps < 100; ++steps)
      v = std::nextafter(v, b[k]);
    worst = std::max(worst, steps);
  }
  return worst;
}

// Every kind of row and bound, an integer column, a column in no row, a
// maximisation with a constant: written as free MPS (gzipped too) and read
// back by CoinMpsIO to the same LP. Every number in the file is the shortest
// text that strtod reads back to the exact double; CoinMpsIO's own number
// parser is not correctly rounded and may land one unit in the last place
// off (it reads 0.1111111111111111 so), which no solver notices. (CoinMpsIO
// drops free rows and entries below 1e-14 as it reads.)
TEST(ModelFiles, FreeMpsReadsBackToTheSameLP) {
  qz::LP lp;
  lp.numRows = 4;
  lp.numCols = 5;
  lp.colStart = {0, 2, 4, 5, 6, 6};
  lp.rowIndex = {0, 1, 1, 2, 3, 0};
  lp.value = {1.0 / 3.0, -2e-13, 7e22, -1, 1, 3};
  lp.cost = {0.1, -1.0 / 7.0, 0, 5e-14, 0};
  lp.colLower = {0, -kInf, -2.5, 1.0 / 3.0, -kInf};
  lp.colUpper = {kInf, 4.2, 1e10, 1.0 / 3.0, kInf};
  lp.rowLower = {-kInf, 1.0 / 3.0, -1.5, 0};
  lp.rowUpper = {2.0 / 3.0, 1.0 / 3.0, 2.25, kInf};
  lp.integer = {0, 0, 1, 0, 0};
  lp.objOffset = -1.0 / 9.0;
  lp.sense = qz::Sense::maximise;
  const std::vector<std::string> rows = {"R1", "R2", "OBJ", "G"};
  const std::vector<std::string> cols = {"X", "Y", "Z", "FIXED", "EMPTY"};
  for (const char* name : {"model.mps", "model.mps.gz"}) {
    SCOPED_TRACE(name);
    const fs::path file = scratch(name);
    qzclp::writeMps(file.string(), lp, "SAMPLE", rows, cols);
    const qzclp::MpsModel back = qzclp::readMps(file.string());
    EXPECT_EQ(back.name, "SAMPLE");
    EXPECT_EQ(back.rowNames, rows);
    EXPECT_EQ(back.colNames, cols);
    EXPECT_EQ(back.lp.sense, qz::Sense::maximise);
    EXPECT_EQ(back.lp.colStart, lp.colStart);
    EXPECT_EQ(back.lp.rowIndex, lp.rowIndex);
    EXPECT_EQ(back.lp.integer, lp.integer);
    EXPECT_LE(ulpsApart(back.lp.value, lp.value), 1);
    EXPECT_LE(ulpsApart(back.lp.cost, lp.cost), 1);
    EXPECT_LE(ulpsApart(back.lp.colLower, lp.colLower), 1);
    EXPECT_LE(ulpsApart(back.lp.colUpper, lp.colUpper), 1);
    EXPECT_LE(ulpsApart(back.lp.rowLower, lp.rowLower), 1);
    EXPECT_LE(ulpsApart(back.lp.rowUpper, lp.rowUpper), 1);
    EXPECT_LE(ulpsApart({back.lp.objOffset}, {lp.objOffset}), 1);
  }
  // Each number of the file, as strtod reads it, is one of the LP's own
  // (or a right-hand side, range or the negated constant) exactly, and in its
  // shortest form.
  std::vector<double> own = lp.value;
  for (const auto* v : {&lp.cost, &lp.colLower, &lp.colUpper, &lp.rowLower, &lp.rowUpper})
    own.insert(own.end(), v->begin(), v->end());
  own.push_back(-lp.objOffset);
  own.push_back(2.25 - -1.5);
  const std::string text = readFile(scratch("model.mps"));
  std::istringstream words(text);
  int numbers = 0;
  for (std::string w; words >> w;) {
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    if (*end != '\0') continue;
    ++numbers;
    EXPECT_NE(std::find(own.begin(), own.end(), v), own.end()) << w;
    char shortest[32];
    *std::to_chars(shortest, shortest + sizeof shortest, v).ptr = '\0';
    EXPECT_EQ(w, shortest);
  }
  EXPECT_GE(numbers, 15);
  EXPECT_NE(text.find(" 0.3333333333333333\n"), std::string::npos) << text;
}

// The same kinds of bounds in an LP file (which has no ranged rows), a
// maximisation whose constant goes into a column: written and read back
// through CoinLpIO to exactly the same LP, the constant's column last.
TEST(ModelFiles, LpFileReadsBackToTheSameLP) {
  qz::LP lp;
  lp.numRows = 3;
  lp.numCols = 4;
  lp.colStart = {0, 2, 3, 4, 4};
  lp.rowIndex = {0, 1, 1, 2};
  lp.value = {1.0 / 3.0, -2e-13, 7e22, -1};
  lp.cost = {0.1, -1.0 / 7.0, 0, 0};
  lp.colLower = {0, -kInf, -2.5, 1.0 / 3.0};
  lp.colUpper = {kInf, 4.2, 1e10, 1.0 / 3.0};
  lp.rowLower = {-kInf, 1.0 / 3.0, 0};
  lp.rowUpper = {2.0 / 3.0, 1.0 / 3.0, kInf};
  lp.integer = {0, 0, 1, 0};
  lp.objOffset = -1.0 / 9.0;
  lp.sense = qz::Sense::maximise;
  const std::vector<std::string> rows = {"R1", "R2", "obj"};
  const std::vector<std::string> cols = {"X", "Y", "Z", "FIXED"};
  qzclp::MpsWriteOptions options;
  options.constantColumn = "K";
  for (const char* name : {"model.lp", "model.lp.gz"}) {
    SCOPED_TRACE(name);
    const fs::path file = scratch(name);
    qzclp::writeModelFile(file.string(), lp, "SAMPLE", rows, cols, options);
    const qzclp::MpsModel back = qzclp::readModelFile(file.string());
    EXPECT_EQ(back.name, "SAMPLE");
    EXPECT_EQ(back.rowNames, rows);
    EXPECT_EQ(back.colNames, (std::vector<std::string>{"X", "Y", "Z", "FIXED", "K"}));
    EXPECT_EQ(back.lp.sense, qz::Sense::maximise);
    EXPECT_EQ(back.lp.colStart, (std::vector<int>{0, 2, 3, 4, 4, 4}));
    EXPECT_EQ(back.lp.rowIndex, lp.rowIndex);
    EXPECT_EQ(back.lp.value, lp.value);
    EXPECT_EQ(back.lp.cost, (std::vector<double>{0.1, -1.0 / 7.0, 0, 0, -1.0 / 9.0}));
    EXPECT_EQ(back.lp.colLower, (std::vector<double>{0, -kInf, -2.5, 1.0 / 3.0, 1}));
    EXPECT_EQ(back.lp.colUpper, (std::vector<double>{kInf, 4.2, 1e10, 1.0 / 3.0, 1}));
    EXPECT_EQ(back.lp.rowLower, lp.rowLower);
    EXPECT_EQ(back.lp.rowUpper, lp.rowUpper);
    EXPECT_EQ(back.lp.integer, (std::vector<char>{0, 0, 1, 0, 0}));
    EXPECT_EQ(back.lp.objOffset, 0.0);
  }
  lp.rowLower[2] = -1;
  lp.rowUpper[2] = 1;
  lp.objOffset = 0;
  EXPECT_EQ(errorOf([&] { qzclp::lpText(lp, "SAMPLE", rows, cols); }),
            "row obj is ranged: an LP file has no ranged rows (give it a column of its own)");
  // Written through writeModelFile, the ranged row is obj: -Z - s = 0 with a
  // column s of the row's own bounds, last; folding a solution of that LP
  // gives the row its column's value and status back.
  const fs::path file = scratch("ranged.lp");
  qzclp::writeModelFile(file.string(), lp, "SAMPLE", rows, cols, {});
  const qzclp::MpsModel back = qzclp::readModelFile(file.string());
  ASSERT_EQ(back.colNames.size(), 5u);
  EXPECT_EQ(back.colNames[4], "QZ_RANGE_obj");
  EXPECT_EQ(back.lp.colLower[4], -1);
  EXPECT_EQ(back.lp.colUpper[4], 1);
  EXPECT_EQ(back.lp.rowLower[2], 0);
  EXPECT_EQ(back.lp.rowUpper[2], 0);
  const qzclp::RangeColumns ranged = qzclp::withRangeColumns(lp, rows, cols);
  EXPECT_EQ(ranged.columns, std::vector<int>{4});
  EXPECT_EQ(ranged.rows, std::vector<int>{2});
  qzclp::SolutionData s;
  s.colValue = {1, 2, 3, 0.5, -0.75};
  s.colDual = {0, 0, 0, 0, 0};
  s.colStatus.assign(5, qz::BasisStatus::basic);
  s.colStatus[4] = qz::BasisStatus::atLower;
  s.rowValue = {0, 0, 0};
  s.rowDual = {0, 0, 0};
  s.rowStatus.assign(3, qz::BasisStatus::basic);
  const qzclp::SolutionData folded = qzclp::foldRangeColumns(s, ranged, 4);
  EXPECT_EQ(folded.colValue, (std::vector<double>{1, 2, 3, 0.5}));
  EXPECT_EQ(folded.colStatus.size(), 4u);
  EXPECT_EQ(folded.rowValue[2], -0.75);
  EXPECT_EQ(folded.rowStatus[2], qz::BasisStatus::atLower);
}

// ----------------------------------------------------------- solution files

// min x + 2y over R1: x + y >= 1, FREE: x - y (free), R2: y <= 3, 0 <= x, y.
// GLPK's files leave out the free row: its row 2 is R2.
class SolutionFiles : public ::testing::Test {
 protected:
  SolutionFiles() {
    lp_.numRows = 3;
    lp_.numCols = 2;
    lp_.colStart = {0, 2, 5};
    lp_.rowIndex = {0, 1, 0, 1, 2};
    lp_.value = {1, 1, 1, -1, 1};
    lp_.cost = {1, 2};
    lp_.colLower = {0, 0};
    lp_.colUpper = {kInf, kInf};
    lp_.rowLower = {1, -kInf, -kInf};
    lp_.rowUpper = {kInf, kInf, 3};
    layout_ = {"TINY", &lp_, {"R1", "FREE", "R2"}, {"X", "Y"}, "K"};
  }
  qzclp::SolutionData read(const std::string& text,
                           std::optional<qzclp::SolutionFormat> format = std::nullopt) {
    const fs::path file = scratch("solution.sol");
    writeFile(file, text);
    return qzclp::readSolution(file.string(), layout_, format);
  }
  std::string readError(const std::string& text,
                        std::optional<qzclp::SolutionFormat> format = std::nullopt) {
    const fs::path file = scratch("solution.sol");
    writeFile(file, text);
    const std::string error =
        errorOf([&] { qzclp::readSolution(file.string(), layout_, format); });
    const std::string prefix = file.string() + ": ";
    EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
    return error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
  }
  qz::LP lp_;
  qzclp::SolutionLayout layout_;
};

// The optimum x = 1, y = 0: R1 at its lower bound with dual 1, y's reduced
// cost 1; the constant's column K as glpsol writes it, fixed at 1.
const char* const kGlpkOptimum =
    "c Problem:    TINY\n"
    "c Objective:  obj = 1 (MINimum)\n"
    "c\n"
    "s bas 2 3 f f 1\n"
    "i 1 l 1 1\n"
    "i 2 b 0 0\n"
    "j 1 b 1 0\n"
    "j 2 l 0 1\n"
    "j 3 s 1 5\n"
    "e o f\n";

TEST_F(SolutionFiles, GlpkSolutionByPositionWithoutTheFreeRows) {
  const qzclp::SolutionData s = read(kGlpkOptimum);
  EXPECT_EQ(s.format, qzclp::SolutionFormat::glpk);
  EXPECT_EQ(s.status, "optimal");
  EXPECT_TRUE(s.basisKnown);
  EXPECT_EQ(s.colValue, (std::vector<double>{1, 0}));
  EXPECT_EQ(s.colDual, (std::vector<double>{0, 1}));
  // R1 and R2 from the file; the free row at its activity x - y, basic.
  EXPECT_EQ(s.rowValue, (std::vector<double>{1, 1, 0}));
  EXPECT_EQ(s.rowDual, (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(s.rowStatus, (std::vector<qz::BasisStatus>{qz::BasisStatus::atLower,
                                                        qz::BasisStatus::basic,
                                                        qz::BasisStatus::basic}));
  EXPECT_EQ(s.colStatus[0], qz::BasisStatus::basic);
  EXPECT_EQ(s.colStatus[1], qz::BasisStatus::atLower);
}

TEST_F(SolutionFiles, GlpkInteriorSolutionHasNoBasis) {
  const qzclp::SolutionData s = read(
      "s ipt 2 2 o 1\ni 1 1 1\ni 2 0 0\nj 1 1 0\nj 2 1e-9 1\ne o f\n");
  EXPECT_FALSE(s.basisKnown);
  EXPECT_EQ(s.status, "optimal");
  EXPECT_EQ(s.colValue, (std::vector<double>{1, 1e-9}));
}

qzclp::SolutionData sampleSolution(bool basisKnown) {
  qzclp::SolutionData s;
  s.basisKnown = basisKnown;
  s.objective = 1.0 / 3.0;
  s.colValue = {1.0 / 3.0, 0};
  s.colDual = {0, -0.1};
  s.colStatus = {qz::BasisStatus::basic, qz::BasisStatus::atLower};
  s.rowValue = {1.0 / 3.0, 1.0 / 3.0, 0};
  s.rowDual = {1e-300, 0, 0};
  s.rowStatus = {qz::BasisStatus::atLower, qz::BasisStatus::basic, qz::BasisStatus::basic};
  return s;
}

// Every format, with and without a basis, reads back exactly what was
// written (GLPK's and HiGHS's through their free-row reconstruction, which
// gives the same activity here).
TEST_F(SolutionFiles, WrittenSolutionsReadBackExactly) {
  for (const auto format : {qzclp::SolutionFormat::text, qzclp::SolutionFormat::glpk,
                            qzclp::SolutionFormat::highs}) {
    for (const bool basis : {true, false}) {
      SCOPED_TRACE(std::string(qzclp::toString(format)) + (basis ? ", basis" : ", no basis"));
      const fs::path file = scratch("written.sol");
      qzclp::SolutionLayout layout = layout_;
      layout.constantColumn.clear();
      const qzclp::SolutionData s = sampleSolution(basis);
      qzclp::writeSolution(file.string(), layout, s, format);
      const qzclp::SolutionData back = qzclp::readSolution(file.string(), layout, std::nullopt);
      EXPECT_EQ(back.format, format);
      EXPECT_EQ(back.basisKnown, basis);
      EXPECT_EQ(back.colValue, s.colValue);
      EXPECT_EQ(back.colDual, s.colDual);
      EXPECT_EQ(back.rowValue, s.rowValue);
      EXPECT_EQ(back.rowDual, s.rowDual);
      ASSERT_TRUE(back.objective);
      EXPECT_EQ(*back.objective, *s.objective);
      if (basis) {
        EXPECT_EQ(back.colStatus, s.colStatus);
        EXPECT_EQ(back.rowStatus, s.rowStatus);
      }
    }
  }
}

TEST_F(SolutionFiles, TextSolutionByNameInAnyOrder) {
  const qzclp::SolutionData s = read(
      "qzpresolve solution 1\n# a comment\nmodel TINY\nstatus optimal\n\n"
      "row R2 0 0 basic\ncolumn Y 0 1 lower\nrow FREE 1 0 basic\ncolumn K 1 5 basic\n"
      "column X 1 0 basic\nrow R1 1 1 lower\n");
  EXPECT_EQ(s.format, qzclp::SolutionFormat::text);
  EXPECT_EQ(s.colValue, (std::vector<double>{1, 0}));
  EXPECT_EQ(s.rowDual, (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(s.rowStatus[0], qz::BasisStatus::atLower);
}

// The basis line is optional and its default is "known": a file without it
// keeps every status it lists, at a lower or an upper bound, basic or
// between its bounds.
TEST_F(SolutionFiles, TextSolutionWithoutBasisLineKeepsItsStatuses) {
  const qzclp::SolutionData s = read(
      "qzpresolve solution 1\nstatus optimal\n"
      "column X 1 0 basic\ncolumn Y 0 1 upper\ncolumn K 1 5 superbasic\n"
      "row R1 1 1 lower\nrow FREE 1 0 superbasic\nrow R2 0 0 upper\n");
  EXPECT_TRUE(s.basisKnown);
  EXPECT_EQ(s.colStatus, (std::vector<qz::BasisStatus>{qz::BasisStatus::basic,
                                                        qz::BasisStatus::atUpper}));
  EXPECT_EQ(s.rowStatus, (std::vector<qz::BasisStatus>{qz::BasisStatus::atLower,
                                                        qz::BasisStatus::superbasic,
                                                        qz::BasisStatus::atUpper}));
}

// The problem's name in a header is a comment (solvers write the file's name
// there): the sizes and the items' names decide.
TEST_F(SolutionFiles, ProblemNameInTheHeaderIsAComment) {
  EXPECT_EQ(read(std::string("c Problem:    /tmp/tiny.mps\n") + kGlpkOptimum).colValue,
            (std::vector<double>{1, 0}));
  EXPECT_EQ(read("qzpresolve solution 1\nmodel BIG\ncolumn X 1 0 basic\ncolumn Y 0 1 lower\n"
                 "row R1 1 1 lower\nrow FREE 1 0 basic\nrow R2 0 0 basic\n")
                .colValue,
            (std::vector<double>{1, 0}));
}

// HiGHS's style 0 (values, duals, basis by position, names checked) without
// the free row, the constant's column K last; style 4 with the nonzero
// values only, its rows computed and its duals not known.
const char* const kHighsOptimum =
    "Model status\nOptimal\n\n# Primal solution values\nFeasible\nObjective 1\n"
    "# Columns 3\nX 1\nY 0\nK 1\n# Rows 2\nR1 1\nR2 0\n\n"
    "# Dual solution values\nFeasible\n# Columns 3\nX 0\nY 1\nK 5\n# Rows 2\nR1 1\nR2 0\n\n"
    "# Basis\nHiGHS_basis_file v2\nValid\n# Columns 3\nX 1\nY 0\nK 0\n# Rows 2\nR1 0\nR2 1\n";

TEST_F(SolutionFiles, HighsStyleZeroAndFour) {
  const qzclp::SolutionData s = read(kHighsOptimum);
  EXPECT_EQ(s.format, qzclp::SolutionFormat::highs);
  EXPECT_EQ(s.status, "optimal");
  EXPECT_TRUE(s.basisKnown);
  EXPECT_TRUE(s.dualsKnown);
  ASSERT_TRUE(s.objective);
  EXPECT_EQ(*s.objective, 1.0);
  EXPECT_EQ(s.colValue, (std::vector<double>{1, 0}));
  EXPECT_EQ(s.colDual, (std::vector<double>{0, 1}));
  EXPECT_EQ(s.rowValue, (std::vector<double>{1, 1, 0}));
  EXPECT_EQ(s.rowDual, (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(s.colStatus, (std::vector<qz::BasisStatus>{qz::BasisStatus::basic,
                                                        qz::BasisStatus::atLower}));
  EXPECT_EQ(s.rowStatus, (std::vector<qz::BasisStatus>{qz::BasisStatus::atLower,
                                                        qz::BasisStatus::basic,
                                                        qz::BasisStatus::basic}));

  const qzclp::SolutionData sparse = read(
      "Model status\nOptimal\n\n# Primal solution values\nFeasible\nObjective 2.5\n"
      "# Columns -2\nY 0.5 1\nX 2 0\n");
  EXPECT_FALSE(sparse.dualsKnown);
  EXPECT_FALSE(sparse.basisKnown);
  EXPECT_EQ(sparse.colValue, (std::vector<double>{2, 0.5}));
  EXPECT_EQ(sparse.rowValue, (std::vector<double>{2.5, 1.5, 0.5}));
}

// A separate basis file replaces the statuses; "None" says it is not known.
TEST_F(SolutionFiles, HighsBasisFile) {
  qzclp::SolutionLayout layout = layout_;
  layout.constantColumn.clear();
  qzclp::SolutionData s = read(kHighsOptimum);
  const fs::path basis = scratch("basis.bas");
  writeFile(basis, "HiGHS_basis_file v2\nValid\n# Columns 2\nX 4\nY 2\n# Rows 3\nR1 1\nFREE 3\n"
                   "R2 2\n");
  qzclp::SolutionData withFree = s;
  qzclp::readHighsBasis(basis.string(), layout, withFree);
  // X nonbasic without a side: at its lower bound, the only one it has.
  EXPECT_EQ(withFree.colStatus, (std::vector<qz::BasisStatus>{qz::BasisStatus::atLower,
                                                               qz::BasisStatus::atUpper}));
  EXPECT_EQ(withFree.rowStatus, (std::vector<qz::BasisStatus>{qz::BasisStatus::basic,
                                                               qz::BasisStatus::superbasic,
                                                               qz::BasisStatus::atUpper}));
  writeFile(basis, "HiGHS_basis_file v2\nNone\n");
  qzclp::readHighsBasis(basis.string(), layout, s);
  EXPECT_FALSE(s.basisKnown);
  writeFile(basis, "HiGHS_basis_file v1\nValid\n");
  EXPECT_EQ(errorOf([&] { qzclp::readHighsBasis(basis.string(), layout, s); }),
            basis.string() + ": line 1: basis file version v1, this build reads v2");
}

TEST_F(SolutionFiles, TextWriterRefusesANameWithBlanks) {
  qzclp::SolutionLayout layout = layout_;
  layout.rowNames[1] = "FREE ROW";
  const fs::path file = scratch("blank.sol");
  EXPECT_NE(errorOf([&] {
              qzclp::writeSolution(file.string(), layout, sampleSolution(true),
                                   qzclp::SolutionFormat::text);
            }).find("the row name 'FREE ROW' has blanks"),
            std::string::npos);
}

struct SolutionFault {
  std::string name;
  std::string text;
  std::optional<qzclp::SolutionFormat> format;
  std::string error;  // the message after "PATH: "
};

void PrintTo(const SolutionFault& f, std::ostream* os) { *os << f.name; }

const std::string kTextHead = "qzpresolve solution 1\n";
const std::string kTextItems =
    "column X 1 0 basic\ncolumn Y 0 1 lower\nrow R1 1 1 lower\nrow FREE 1 0 basic\n"
    "row R2 0 0 basic\n";
const std::string kGlpkHead = "s bas 2 2 f f 1\n";
const std::string kGlpkItems = "i 1 l 1 1\ni 2 b 0 0\nj 1 b 1 0\nj 2 l 0 1\n";

const std::string kHighsHead =
    "Model status\nOptimal\n\n# Primal solution values\nFeasible\n";

std::vector<SolutionFault> solutionFaults() {
  using F = qzclp::SolutionFormat;
  return {
      {"highs_column_renamed", kHighsHead + "# Columns 2\nX 1\nZ 0\n# Rows 2\nR1 1\nR2 0\n",
       std::nullopt, "line 8: column 1 is 'Z' in the file, 'Y' in the model"},
      {"highs_row_renamed", kHighsHead + "# Columns 2\nX 1\nY 0\n# Rows 2\nR2 1\nR1 0\n",
       std::nullopt, "line 10: row 0 is 'R2' in the file, 'R1' in the model"},
      {"highs_column_count", kHighsHead + "# Columns 4\n", std::nullopt,
       "line 6: the file has 4 columns, the model 'TINY' has 2 (and K for its objective "
       "constant)"},
      {"highs_row_count", kHighsHead + "# Columns 2\nX 1\nY 0\n# Rows 1\nR1 1\n", std::nullopt,
       "line 9: the file has 1 rows, the model 'TINY' has 3 (2 without its free rows)"},
      {"highs_truncated", kHighsHead + "# Columns 2\nX 1\n", std::nullopt,
       "truncated: the file ends where a column should follow"},
      {"highs_bad_value", kHighsHead + "# Columns 2\nX 1e999\n", std::nullopt,
       "line 7: the value '1e999' is not a finite number"},
      {"highs_sparse_index", kHighsHead + "# Columns -1\nX 1 7\n", std::nullopt,
       "line 7: column index 7 is outside 0..2"},
      {"highs_bad_basis_status",
       kHighsHead + "# Columns 2\nX 1\nY 0\n# Rows 2\nR1 1\nR2 0\n# Basis\n"
                    "HiGHS_basis_file v2\nValid\n# Columns 2\nX 7\n",
       std::nullopt, "line 16: '7' is not a basis status (0 to 4)"},
      {"highs_optimal_without_values",
       "Model status\nOptimal\n\n# Primal solution values\nNone\n", std::nullopt,
       "the model status is Optimal, but the file has no primal values"},
      {"highs_stray_line", kHighsHead + "# Columns 2\nX 1\nY 0\n# Rows 2\nR1 1\nR2 0\nhello\n",
       std::nullopt, "line 12: 'hello' is no part of a HiGHS solution"},
      {"highs_forced_on_text", kTextHead + kTextItems, F::highs,
       "line 1: not a HiGHS solution (its first line is 'Model status')"},
      {"empty", "", std::nullopt, "the file is empty"},
      {"neither_format", "hello\n", std::nullopt,
       "line 1: neither a GLPK solution (glpsol -w), a HiGHS solution nor a qzpresolve "
       "solution"},
      {"text_forced_on_glpk", kGlpkHead + kGlpkItems + "e o f\n", F::text,
       "line 1: not a qzpresolve solution (its first line is 'qzpresolve solution 1')"},
      {"text_version_2", "qzpresolve solution 2\n" + kTextItems, std::nullopt,
       "line 1: format version 2, this build reads version 1"},
      {"text_unknown_column", kTextHead + "column Z 1 0 basic\n" + kTextItems, std::nullopt,
       "line 2: unknown column 'Z': the model 'TINY' has no column of that name"},
      {"text_unknown_row", kTextHead + kTextItems + "row R9 1 0 basic\n", std::nullopt,
       "line 7: unknown row 'R9': the model 'TINY' has no row of that name"},
      {"text_item_twice", kTextHead + kTextItems + "column X 1 0 basic\n", std::nullopt,
       "line 7: column 'X' appears twice"},
      {"text_item_missing", kTextHead + "column X 1 0 basic\nrow R1 1 1 lower\n", std::nullopt,
       "no line for column 'Y' (1 columns and 2 rows missing)"},
      {"text_bad_number", kTextHead + "column X one 0 basic\n", std::nullopt,
       "line 2: the value 'one' is not a finite number"},
      {"text_nan", kTextHead + "column X nan 0 basic\n", std::nullopt,
       "line 2: the value 'nan' is not a finite number"},
      {"text_bad_status", kTextHead + "column X 1 0 nonbasic\n", std::nullopt,
       "line 2: 'nonbasic' is not a status (basic, lower, upper, superbasic or -)"},
      {"text_four_fields", kTextHead + "column X 1 0\n", std::nullopt,
       "line 2: a column line has 5 fields (column, name, value, reduced cost, status), this "
       "one 4"},
      {"text_half_a_basis",
       kTextHead + "column X 1 0 -\ncolumn Y 0 1 lower\nrow R1 1 1 -\nrow FREE 1 0 -\n"
                   "row R2 0 0 -\n",
       std::nullopt, "some items have a status and 4 have '-': the basis is either known or not"},
      {"text_unknown_keyword", kTextHead + "colum X 1 0 basic\n", std::nullopt,
       "line 2: 'colum' starts no line of a qzpresolve solution"},
      {"glpk_mip", "s mip 2 2 o 1\n", std::nullopt,
       "line 1: a MIP solution (s mip) has no duals; postsolve needs an LP solution (a basic "
       "or interior-point one)"},
      {"glpk_counts", "s bas 3 2 f f 1\n", std::nullopt,
       "line 1: the solution has 3 rows and 2 columns, the model 'TINY' 2 rows (without free "
       "rows) and 2 columns (and K for its objective constant)"},
      {"glpk_no_eof", kGlpkHead + kGlpkItems, std::nullopt, "truncated: no end line 'e o f'"},
      {"glpk_row_missing", kGlpkHead + "i 1 l 1 1\nj 1 b 1 0\nj 2 l 0 1\ne o f\n", std::nullopt,
       "no line for row 2 (R2)"},
      {"glpk_row_twice", kGlpkHead + "i 1 l 1 1\n" + kGlpkItems, std::nullopt,
       "line 3: row 1 appears twice"},
      {"glpk_row_outside", kGlpkHead + "i 3 l 1 1\n", std::nullopt,
       "line 2: row 3 is outside 1..2"},
      {"glpk_bad_status", kGlpkHead + "i 1 x 1 1\n", std::nullopt,
       "line 2: 'x' is not a status (b, l, u, f or s)"},
      {"glpk_fields", kGlpkHead + "i 1 l 1\n", std::nullopt,
       "line 2: 'i' line with 4 fields, expected 5"},
      {"glpk_item_before_s", "c\ni 1 l 1 1\n", std::nullopt,
       "line 2: an 'i' line before the 's' line"},
      {"glpk_text_after_eof", kGlpkHead + kGlpkItems + "e o f\nj 1 b 1 0\n", std::nullopt,
       "line 7: text after the end line 'e o f'"},
      {"glpk_other_sense", "c Objective:  obj = 1 (MAXimum)\n" + kGlpkHead, std::nullopt,
       "line 1: the solution maximises, the model minimises"},
      {"glpk_no_s_line", "c just a comment\n", std::nullopt,
       "no 's' line: not a GLPK solution"},
  };
}

class SolutionFileFaults : public SolutionFiles,
                           public ::testing::WithParamInterface<SolutionFault> {};

TEST_P(SolutionFileFaults, NamesTheFaultAndItsLine) {
  EXPECT_EQ(readError(GetParam().text, GetParam().format), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Cases, SolutionFileFaults, ::testing::ValuesIn(solutionFaults()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

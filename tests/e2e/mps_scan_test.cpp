// The check every MPS file passes before CoinMpsIO reads it: each malformed
// file below (most of them shrunk from inputs that crashed or aborted
// CoinMpsIO) is refused with one line naming the file, the line and the
// fault, and the well-formed variants of the format are read as before.
#include "mps_scan.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "mps_files.hpp"
#include "scratch.hpp"

namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) { return testScratch(QZ_MPS_SCAN_WORK_DIR, name); }

std::string writeModel(const std::string& text) {
  const fs::path file = scratch("model.mps");
  std::ofstream(file, std::ios::binary) << text;
  return file.string();
}

// A small LP in fixed format: NAME, ROWS and COLUMNS, with the rest of the
// file given by each case.
const std::string kHead =
    "NAME          SMALL\n"
    "ROWS\n"
    " N  COST\n"
    " L  LIM\n"
    "COLUMNS\n"
    "    X         COST             1   LIM              1\n"
    "    Y         COST             2   LIM              1\n";
const std::string kTail = "RHS\n    RHS       LIM              4\nENDATA\n";

struct Malformed {
  const char* name;
  std::string text;
  std::string fault;  // what follows "PATH: "
};

std::ostream& operator<<(std::ostream& out, const Malformed& c) { return out << c.name; }

class MpsRefused : public ::testing::TestWithParam<Malformed> {};

TEST_P(MpsRefused, OneLineWithTheLineAndTheFault) {
  const std::string path = writeModel(GetParam().text);
  std::string error;
  try {
    qzclp::readMps(path);
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
  EXPECT_EQ(error, path + ": " + GetParam().fault);
  // The scan alone finds the same fault.
  const qzclp::MpsScan scan = qzclp::scanMpsText(GetParam().text);
  EXPECT_EQ(scan.fault.empty() ? scan.refused : scan.fault, GetParam().fault);
}

const std::string kLong(qzclp::kMaxMpsLine + 1, 'x');
const std::string kLongName(qzclp::kMaxMpsField + 1, 'N');

INSTANTIATE_TEST_SUITE_P(
    Scan, MpsRefused,
    ::testing::Values(
        // A section name and a data line: CoinMpsIO's assertion.
        Malformed{"row_prefix", "ROW\n4", "line 1: 'ROW' is not an MPS section"},
        Malformed{"rows_first", "ROWS\n4", "line 1: ROWS section before the NAME line"},
        Malformed{"rhs_first", "RHS\n4", "line 1: RHS section before the NAME line"},
        Malformed{"columns_first", "COLUMNS\n4", "line 1: COLUMNS section before the NAME line"},
        Malformed{"rows_one_field", "NAME\nROWS\n 4\n",
                  "line 3: ROWS line has 1 field, not 2 (type name)"},
        Malformed{"data_first", " N  COST\nNAME\n", "line 1: data before the NAME line"},
        Malformed{"data_after_name", "NAME\n N  COST\n", "line 2: data before the ROWS section"},
        // Bytes that are not text, in a comment, in OBJSENSE (which the
        // scan reads itself), in a name; a carriage return inside a line.
        Malformed{"nul_in_comment", std::string("* a\0b\n", 6) + kHead + kTail,
                  "line 1: byte 4 (0x00) is not a text character"},
        Malformed{"nul_in_objsense",
                  std::string("NAME\nOBJSENSE\n    MA\0X\n", 23) + kHead.substr(5) + kTail,
                  "line 3: byte 7 (0x00) is not a text character"},
        Malformed{"control_byte", kHead + "RHS\n    RHS  \x0c  LIM 4\nENDATA\n",
                  "line 9: byte 10 (0x0C) is not a text character"},
        Malformed{"high_byte", "NAME\nROWS\n N  CO\xe9T\n",
                  "line 3: byte 7 (0xE9) is not a text character"},
        Malformed{"return_inside", "NAME\r\r\nROWS\n",
                  "line 1: byte 5 (0x0D) is not a text character"},
        // Cards CoinMpsIO copies into fixed buffers.
        Malformed{"long_comment", "NAME\n*" + kLong + "\n",
                  "line 2: longer than " + std::to_string(qzclp::kMaxMpsLine) + " characters"},
        Malformed{"long_name", "NAME " + kLongName + "\n",
                  "line 1: field 2 is longer than " + std::to_string(qzclp::kMaxMpsField) +
                      " characters"},
        // Section headers.
        Malformed{"unknown_section", kHead + "INDICATORS\n IF X Y 1\nENDATA\n",
                  "line 8: 'INDICATORS' is not an MPS section"},
        Malformed{"second_rows", "NAME\nROWS\n N  COST\nROWS\n", "line 4: second ROWS section"},
        Malformed{"rhs_after_bounds", kHead + "BOUNDS\n UP BND       X                3\n" + kTail,
                  "line 10: RHS section after the BOUNDS section"},
        Malformed{"columns_before_rows", "NAME\nCOLUMNS\n",
                  "line 2: COLUMNS section before the ROWS section"},
        Malformed{"endata_before_columns", "NAME\nROWS\n N  COST\nENDATA\n",
                  "line 4: ENDATA line before the COLUMNS section"},
        Malformed{"second_objsense", "NAME\nOBJSENSE MAX\nOBJSENSE MIN\n",
                  "line 3: second OBJSENSE section"},
        Malformed{"no_endata", kHead + "RHS\n    RHS       LIM              4\n",
                  "line 9: the file ends without an ENDATA line"},
        Malformed{"ends_in_header", kHead + "RHS", "line 8: the file ends without an ENDATA line"},
        Malformed{"empty", "", "line 1: the file ends without an ENDATA line"},
        // Data lines of the wrong shape.
        Malformed{"row_type", "NAME\nROWS\n Q  COST\n", "line 3: row type 'Q' is not N, E, L or G"},
        Malformed{"rows_five_fields", "NAME\nROWS\n N  COST EXTRA AND MORE\n",
                  "line 3: ROWS line has 5 fields, not 2 (type name)"},
        Malformed{"columns_four_fields", kHead + "    Z  COST 1 LIM\n" + kTail,
                  "line 8: COLUMNS line has 4 fields, not 3 or 5 (column row value [row value])"},
        Malformed{"columns_bad_number", kHead + "    Z  COST 1 LIM 2x5\n" + kTail,
                  "line 8: field 5 '2x5' is not a number"},
        Malformed{"columns_nan", kHead + "    Z  COST nan\n" + kTail,
                  "line 8: field 3 'nan' is not a number"},
        // CoinMpsIO reads any number with an exponent of 300 or more as the
        // largest double, zero among them.
        // CoinMpsIO reads any number with an exponent of 300 or more as the
        // largest double: a smaller number written so would change.
        Malformed{"columns_small_huge_exponent", kHead + "    Z  COST 1 LIM 0.001e302\n" + kTail,
                  "line 8: field 5 '0.001e302' is below 1e300 but has an exponent of 300 or more, "
                  "which the MPS reader takes for 1.8e308"},
        Malformed{"rhs_zero_huge_exponent", kHead + "RHS\n    RHS LIM -0.E875\nENDATA\n",
                  "line 9: field 3 '-0.E875' is below 1e300 but has an exponent of 300 or more, "
                  "which the MPS reader takes for 1.8e308"},
        Malformed{"bad_marker", kHead + "    M  'MARKER'  'INTBEGIN'\n" + kTail,
                  "line 8: marker 'INTBEGIN' is neither 'INTORG' nor 'INTEND'"},
        Malformed{"rhs_one_field", kHead + "RHS\n    4\nENDATA\n",
                  "line 9: RHS line has 1 field, not 2 to 5 ([set] row value [row value])"},
        Malformed{"rhs_bad_number", kHead + "RHS\n    RHS LIM four\nENDATA\n",
                  "line 9: field 3 'four' is not a number"},
        Malformed{
            "ranges_six_fields",
            kHead + kTail.substr(0, kTail.size() - 7) + "RANGES\n    R LIM 1 COST 2 3\nENDATA\n",
            "line 11: RANGES line has 6 fields, not 2 to 5 ([set] row value [row value])"},
        Malformed{"bound_type",
                  kHead + kTail.substr(0, kTail.size() - 7) + "BOUNDS\n XX BND X 1\nENDATA\n",
                  "line 11: bound type 'XX' is not UP, LO, FX, MI, PL, BV, LI, UI, FR or SC"},
        Malformed{"bound_without_value",
                  kHead + kTail.substr(0, kTail.size() - 7) + "BOUNDS\n UP X\nENDATA\n",
                  "line 11: BOUNDS line has 2 fields, not 3 or 4 (type [set] column value)"},
        Malformed{"bound_bad_value",
                  kHead + kTail.substr(0, kTail.size() - 7) + "BOUNDS\n LO BND X 1..5\nENDATA\n",
                  "line 11: field 4 '1..5' is not a number"},
        Malformed{"free_bound_five_fields",
                  kHead + kTail.substr(0, kTail.size() - 7) + "BOUNDS\n FR BND X 0 0\nENDATA\n",
                  "line 11: BOUNDS line has 5 fields, not 2 to 4 (type [set] column [value])"},
        // A bound of a column the model does not have: a long name after a
        // type without a value made CoinMpsIO crash.
        Malformed{"bound_unknown_column",
                  kHead + kTail.substr(0, kTail.size() - 7) +
                      "BOUNDS\n FR BND       X]]]]]]]]]]\n FR BND       Y\nENDATA\n",
                  "line 11: bound on 'X]]]]]]]]]]', which is not a column of the COLUMNS section"},
        // The first fault wins over a later section of a model that is no LP.
        Malformed{"fault_before_quadobj", kHead + "RHS\n    RHS LIM\nQUADOBJ\n X X 1\nENDATA\n",
                  "line 9: field 2 'LIM' is not a number"}),
    [](const ::testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

struct WellFormed {
  const char* name;
  std::string text;
  int rows, cols;
  qz::Sense sense;
};

std::ostream& operator<<(std::ostream& out, const WellFormed& c) { return out << c.name; }

class MpsAccepted : public ::testing::TestWithParam<WellFormed> {};

TEST_P(MpsAccepted, ReadAsTheModel) {
  const qzclp::MpsModel model = qzclp::readMps(writeModel(GetParam().text));
  EXPECT_EQ(model.lp.numRows, GetParam().rows);
  EXPECT_EQ(model.lp.numCols, GetParam().cols);
  EXPECT_EQ(model.lp.sense, GetParam().sense);
}

std::string crlf(std::string text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Scan, MpsAccepted,
    ::testing::Values(
        WellFormed{"fixed", kHead + kTail, 1, 2, qz::Sense::minimise},
        WellFormed{"crlf", crlf(kHead + kTail), 1, 2, qz::Sense::minimise},
        WellFormed{"exponents_below_300", kHead + "    Z  COST 1e+299 LIM 1E-999\n" + kTail, 1, 3,
                   qz::Sense::minimise},
        // Numbers that are 1e300 or more lose nothing when read as 1.8e308.
        WellFormed{"huge_numbers", kHead + "    Z  COST 1 LIM 13.4e0625\n" +
                                       kTail.substr(0, kTail.size() - 7) + "BOUNDS\n UP BND X 1e+300\nENDATA\n",
                   1, 3, qz::Sense::minimise},
        WellFormed{"free",
                   "NAME SMALL FREE\nROWS\n N COST\n L LIM\nCOLUMNS\n X COST 1 LIM 1\n"
                   " Y COST 2\nRHS\n RHS LIM 4\nBOUNDS\n UP BND X 3\n FR BND Y\nENDATA\n",
                   1, 2, qz::Sense::minimise},
        // Names with blanks in fixed columns, and blank set names.
        WellFormed{"blanks_in_names",
                   "NAME          BLANKS\nROWS\n N  COST\n L  LIM 1\nCOLUMNS\n"
                   "    X 1       COST      1              LIM 1     1\n"
                   "RHS\n              LIM 1     4\n"
                   "BOUNDS\n UP           X 1       3\nENDATA\n",
                   1, 1, qz::Sense::minimise},
        // Tabs separate fields as blanks do: at the start of a line, between
        // fields, and many in a row (CoinMpsIO's own tab handling aborted on
        // such a line).
        WellFormed{"tabs",
                   "NAME\tTABS\nROWS\n N\tCOST\n L\tLIM\nCOLUMNS\n\tX\tCOST\t1\tLIM\t1\n"
                   "RHS\n\tRHS\tLIM\t4\nBOUNDS\n UP BND  " + std::string(81, '\t') +
                       "     X           8\n UP\tBND\tX\t3\nENDATA\n",
                   1, 1, qz::Sense::minimise},
        // A comment in another script, and whatever follows ENDATA.
        WellFormed{"comment_and_tail",
                   "* mod\xc3\xa8le\n" + kHead + kTail + "anything \x01 at all\n", 1, 2,
                   qz::Sense::minimise},
        WellFormed{"objsense_one_line", "NAME\nOBJSENSE MAX\n" + kHead.substr(19) + kTail, 1, 2,
                   qz::Sense::maximise},
        WellFormed{"objsense_section", "NAME\nOBJSENSE\n    MAX\n" + kHead.substr(19) + kTail, 1, 2,
                   qz::Sense::maximise},
        WellFormed{"markers_and_infinity",
                   kHead +
                       "    M         'MARKER'                 'INTORG'\n"
                       "    Z         LIM              1\n"
                       "    M         'MARKER'                 'INTEND'\n" +
                       kTail.substr(0, kTail.size() - 7) +
                       "BOUNDS\n UP BND       Z            1e+30\nENDATA\n",
                   1, 3, qz::Sense::minimise}),
    [](const ::testing::TestParamInfo<WellFormed>& info) { return std::string(info.param.name); });

}  // namespace

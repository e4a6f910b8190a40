// Reading an MPS file through CoinMpsIO, with the file checked first.
//
// CoinMpsIO aborts or overruns its buffers on some malformed files (a data
// line straight after a section name, control bytes, over-long cards), so
// the scan reads the whole file once before CoinMpsIO sees it and refuses
// what CoinMpsIO cannot be trusted with: bytes that are not text, lines and
// fields longer than its card buffers, section headers it does not know or
// that come out of order or twice, data lines of the wrong shape and fields
// that must be numbers and are not.
//
// CoinMpsIO also ignores an OBJSENSE section (and misreads "OBJSENSE MAX" on
// one line), stops silently at a quadratic objective and reads SOS sets only
// on request. The scan takes the OBJSENSE section out (its lines reach
// CoinMpsIO as comment lines, so that CoinMpsIO's line numbers stay those of
// the file) and refuses the sections of a model that is no linear program.
#pragma once

#include <CoinMpsIO.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qzpresolve.hpp"

namespace qzclp {

struct MpsScan {
  std::optional<qz::Sense> sense;  // from the OBJSENSE section, when the file has one
  // The first fault of the file, with its line:
  // "line 3: OBJSENSE 'UP' is neither MAX nor MIN",
  // "line 7: COLUMNS line has 4 fields, not 3 or 5 (column row value [row value])".
  std::string fault;
  // The first section that makes the model more than an LP:
  // "line 10: QUADOBJ section (a quadratic objective); only linear programs are read".
  std::string refused;
  // Lines of the BOUNDS and OBJSENSE sections, first and one past the last;
  // 0 and 0 when the file has none.
  int boundsBegin = 0, boundsEnd = 0;
  int objsenseBegin = 0, objsenseEnd = 0;
  // Valid MPS that CoinMpsIO refuses, mended before it reads the file:
  // lines it gets in another form (a RANGES entry on an N row left out, a
  // bound value "inf" or "infinity" written as 1e30, which it takes as
  // infinite), by line number ...
  std::map<int, std::string> rewrites;
  // ... and an empty RHS section it gets before this line when the file has
  // none (0: it has one). CoinMpsIO's line numbers from this line on are one
  // more than the file's.
  int rhsInsertedBefore = 0;
  // What the mending dropped, one line each ("line 11: RANGES entry on the
  // objective row COST ignored").
  std::vector<std::string> warnings;
  // UP bounds below 0 on columns that had no lower bound before them, which
  // CoinMpsIO takes as a lower bound of -infinity.
  struct NegativeUpper {
    int line;
    std::string column;
    std::string value;
  };
  std::vector<NegativeUpper> negativeUppers;
};

// The longest line (without its line end) and the longest field the scan
// takes: CoinMpsIO copies a card into a buffer of MAX_CARD_LENGTH bytes and
// each field into one of COIN_MAX_FIELD_LENGTH.
constexpr int kMaxMpsLine = 800;
constexpr int kMaxMpsField = 128;

// Scans the text of an MPS file as readScanned does before CoinMpsIO reads it.
MpsScan scanMpsText(std::string_view text);

class ScanningMpsIO : public CoinMpsIO {
 public:
  // Scans path (gzip and bzip2 files too) and, when the scan finds neither a
  // fault nor a refused section, reads it as CoinMpsIO::readMps does and
  // returns what that returns; -1 otherwise. Throws CoinError when the file
  // cannot be opened.
  int readScanned(const std::string& path, MpsScan& scan);
};

}  // namespace qzclp

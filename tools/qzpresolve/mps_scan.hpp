// Reading an MPS file through CoinMpsIO with a look at every line on the way.
//
// CoinMpsIO ignores an OBJSENSE section (and misreads "OBJSENSE MAX" on one
// line), stops silently at a quadratic objective and reads SOS sets only on
// request. The scan streams the file to CoinMpsIO line by line, takes the
// OBJSENSE section out (its lines reach CoinMpsIO as comment lines, so that
// CoinMpsIO's line numbers stay those of the file) and notes the sections of
// a model that is no linear program.
#pragma once

#include <CoinMpsIO.hpp>

#include <optional>
#include <string>

#include "qzpresolve.hpp"

namespace qzclp {

struct MpsScan {
  std::optional<qz::Sense> sense;  // from the OBJSENSE section, when the file has one
  // A malformed OBJSENSE section: "line 3: OBJSENSE 'UP' is neither MAX nor MIN".
  std::string fault;
  // The first section that makes the model more than an LP:
  // "line 10: QUADOBJ section (a quadratic objective)".
  std::string refused;
  // Lines of the BOUNDS section, first and one past the last; 0 and 0 when
  // the file has none.
  int boundsBegin = 0, boundsEnd = 0;
};

class ScanningMpsIO : public CoinMpsIO {
 public:
  // Reads path as CoinMpsIO::readMps does (gzip and bzip2 files too), and
  // returns what it returns. Throws CoinError when the file cannot be opened.
  int readScanned(const std::string& path, MpsScan& scan);
};

}  // namespace qzclp

/*
 * Publishes the build's version and date strings under C names and gives a parameter block its
 * starting values. Both strings come from macros, and compilation stops when either is undefined.
 */
#include "interface/params.hpp"

#include "common/message.hpp"

#ifndef QZ_VERSION_TEXT
#error "the build must define QZ_VERSION_TEXT"
#endif
#ifndef QZ_BUILD_DATE_TEXT
#error "the build must define QZ_BUILD_DATE_TEXT"
#endif

extern "C" {
const char* const libqzpresolve_version = QZ_VERSION_TEXT;
const char* const libqzpresolve_build_date = QZ_BUILD_DATE_TEXT;
}

namespace qz::detail {

void setPresolveDefaults(PresolveParams& p) {
  p.reservedTol1 = 1e-8;
  p.reservedTol2 = 1e-8;
  p.fixTol = 1e-10;
  p.zeroTol = 1e-35;
  p.infValue = 1e30;
  // Kept below infValue so that a bound stored as 1e30 still counts as infinite after slight
  // rounding.
  p.infBound = 9e29;
  p.scalePassOpt = 5;
  p.scaleMethodOpt = 2;
  p.reservedScale1 = 100.0;
  p.reservedScale2 = 0.0;
  p.scaleTol = 1e-12;
  p.reservedTiny1 = 1e-25;
  p.reservedTiny2 = 1e-25;
  p.reservedTiny3 = 1e-25;
  p.reservedLimit1 = 150.0;
  p.reservedLimit2 = 50000.0;
  p.reservedLimit3 = 150.0;
  p.reservedLimit4 = 10.0;
  p.reservedInt1 = 2;
  p.reservedInt2 = -3;
  // 383 is 256 + 127: bits 0 to 6 and bit 8 are on, bit 7 is off.
  p.procMask = 383;
  p.maxPasses = 4;
  p.boundMode = 0;
  p.feasTol = 1e-8;
  p.boundRelaxCap = 1000.0;
  p.dualBoundCap = 10000.0;
  p.pivotRelTol = 0.01;
  p.pivotAbsTol = 1e-4;
  p.fillInLimit = 40.0;
  p.depPivotTol = 1e-8;
  p.dualSweeps = 10;
  p.boundSweeps = 5;
  p.reservedTol3 = 0.5;
  p.reservedTol4 = 0.001;
  p.depRhsTol = 1e-12;
  p.depDropTol = 1e-15;
}

}  // namespace qz::detail

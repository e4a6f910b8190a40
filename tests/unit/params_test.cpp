/*
 * Checks the defaults that setPresolveDefaults writes into a parameter block and the form of the
 * exported version and build date strings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "interface/params.hpp"
#include "qzpresolve.h"

namespace {

TEST(ParameterBlock, DefaultsOverwriteEveryDefaultedField) {
  PresolveParams p;
  // Gives every field a value unlike its default (a 4-byte int reads 2139062143), so one that
  // setPresolveDefaults skips fails below.
  std::memset(&p, 0x7f, sizeof p);
  // Set after the fill, which would overwrite them.
  p.msgLevel = 9;
  p.msgCallback = nullptr;
  qz::detail::setPresolveDefaults(p);
  EXPECT_EQ(p.fixTol, 1e-10);
  EXPECT_EQ(p.zeroTol, 1e-35);
  EXPECT_EQ(p.infValue, 1e30);
  EXPECT_EQ(p.infBound, 9e29);
  EXPECT_EQ(p.scalePassOpt, 5);
  EXPECT_EQ(p.scaleMethodOpt, 2);
  EXPECT_EQ(p.scaleTol, 1e-12);
  // 383 = 256 + 127: bits 0 to 6 and bit 8 are on, bit 7 (128) is off.
  EXPECT_EQ(p.procMask, 383);
  EXPECT_EQ(p.maxPasses, 4);
  EXPECT_EQ(p.boundMode, 0);
  EXPECT_EQ(p.feasTol, 1e-8);
  EXPECT_EQ(p.boundRelaxCap, 1000.0);
  EXPECT_EQ(p.dualBoundCap, 10000.0);
  EXPECT_EQ(p.pivotRelTol, 0.01);
  EXPECT_EQ(p.pivotAbsTol, 1e-4);
  EXPECT_EQ(p.fillInLimit, 40.0);
  EXPECT_EQ(p.depPivotTol, 1e-8);
  EXPECT_EQ(p.dualSweeps, 10);
  EXPECT_EQ(p.boundSweeps, 5);
  EXPECT_EQ(p.depRhsTol, 1e-12);
  EXPECT_EQ(p.depDropTol, 1e-15);
  // The caller's own fields are left alone.
  EXPECT_EQ(p.msgLevel, 9);
  EXPECT_EQ(p.msgCallback, nullptr);
}

TEST(ExportedData, VersionAndBuildDateHaveTheirFormats) {
  EXPECT_STREQ(libqzpresolve_version, "1.0.0.0");
  const std::string date = libqzpresolve_build_date;
  EXPECT_EQ(date.size(), 11u);
  // The whole string must match; a day below 10 has a space as its first character, which keeps
  // the length at 11.
  EXPECT_TRUE(std::regex_match(
      date, std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] [0-9]{4}")))
      << date;
}

}  // namespace

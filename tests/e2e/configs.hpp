// The configurations (procedure mask, bound mode, scaling) a round-trip test
// runs, and their choice through an environment variable
// "MASK:MODE[:SCALING],...".
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qzpresolve.hpp"

namespace qzconfigs {

struct Config {
  int procedureMask;
  qz::BoundMode boundMode;
  bool scaling = true;  // the reduced LP scaled, as by default
};

inline void PrintTo(const Config& c, std::ostream* os) {
  *os << "mask " << c.procedureMask << ", bound mode " << static_cast<int>(c.boundMode)
      << (c.scaling ? "" : ", unscaled");
}

// Mask383_Keep, Mask6143_Relax, Mask383_Keep_Unscaled, ...: a test name to
// filter on.
inline std::string configName(const ::testing::TestParamInfo<Config>& info) {
  std::string mode = "Unknown";
  switch (info.param.boundMode) {
    case qz::BoundMode::keep: mode = "Keep"; break;
    case qz::BoundMode::tighten: mode = "Tighten"; break;
    case qz::BoundMode::relax: mode = "Relax"; break;
  }
  return "Mask" + std::to_string(info.param.procedureMask) + "_" + mode +
         (info.param.scaling ? "" : "_Unscaled");
}

// Every mask of masks in every bound mode, scaled or not.
inline std::vector<Config> everyMode(std::initializer_list<int> masks, bool scaling = true) {
  std::vector<Config> configs;
  for (const int mask : masks)
    for (const qz::BoundMode mode :
         {qz::BoundMode::keep, qz::BoundMode::tighten, qz::BoundMode::relax})
      configs.push_back({mask, mode, scaling});
  return configs;
}

// The configurations the variable lists ("4607:0,4607:1:0"; SCALING is 1,
// scaled, when left out, or 0), or the defaults when it is unset or empty. A
// malformed item ends the program with a message, before any test runs.
inline std::vector<Config> configsFrom(const char* variable, std::vector<Config> defaults) {
  const char* text = std::getenv(variable);
  if (text == nullptr || *text == '\0') return defaults;
  std::vector<Config> chosen;
  const std::string list(text);
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(at, end - at);
    int mask = 0, mode = 0, scaled = 1;
    char rest = 0;
    const int read = std::sscanf(item.c_str(), "%d:%d:%d%c", &mask, &mode, &scaled, &rest);
    if ((read != 2 && read != 3) || mode < 0 || mode > 2 || scaled < 0 || scaled > 1) {
      std::fprintf(stderr,
                   "%s: '%s' is not MASK:MODE[:SCALING] with MODE 0, 1 or 2 and SCALING 0 or 1\n",
                   variable, item.c_str());
      std::exit(2);
    }
    chosen.push_back({mask, static_cast<qz::BoundMode>(mode), scaled == 1});
    at = end + 1;
  }
  return chosen;
}

}  // namespace qzconfigs

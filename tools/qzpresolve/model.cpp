/*
 * Builds a label for an LP item: index 2 gives "column 3", and " (X)" follows when names holds
 * that index.
 */
#include "model.hpp"

namespace qzclp {

std::string itemName(const char* kind, int index, const std::vector<std::string>* names) {
  std::string text = std::string(kind) + " " + std::to_string(index + 1);
  if (names != nullptr && index >= 0 && index < static_cast<int>(names->size()))
    text += " (" + (*names)[index] + ")";
  return text;
}

}  // namespace qzclp

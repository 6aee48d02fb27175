/*
 * Compiles the pattern on each call and requires std::regex_match to cover the whole text.
 */
#include "support/matchers.h"

#include <regex>

namespace testing_support {

bool FullMatch(std::string_view text, const std::string& pattern) {
  return std::regex_match(text.begin(), text.end(), std::regex(pattern));
}

}  // namespace testing_support

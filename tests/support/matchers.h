// Matchers that behave the same on every host.
#pragma once

#include <gmock/gmock.h>

#include <regex>
#include <string>

namespace testing_support {

// The whole text matches the ECMAScript regular expression `pattern`.  GoogleTest's own
// MatchesRegex takes only a small subset ([], {} and | are missing) on Windows.
MATCHER_P(FullyMatches, pattern, "matches the regular expression " + std::string(pattern)) {
  return std::regex_match(std::string(arg), std::regex(pattern));
}

}  // namespace testing_support

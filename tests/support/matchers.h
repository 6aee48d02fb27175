// Matchers that behave the same on every host.
#pragma once

#include <gmock/gmock.h>

#include <string>
#include <string_view>

namespace testing_support {

// Whether the whole of `text` matches the ECMAScript regular expression `pattern`.
bool FullMatch(std::string_view text, const std::string& pattern);

// The whole text matches the ECMAScript regular expression `pattern`.  GoogleTest's own
// MatchesRegex takes only a small subset ([], {} and | are missing) on Windows.
MATCHER_P(FullyMatches, pattern, "matches the regular expression " + std::string(pattern)) {
  return FullMatch(arg, pattern);
}

}  // namespace testing_support

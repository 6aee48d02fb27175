/*
 * Swaps the program's version and its placeholder inside a text, in either direction, through one
 * search-and-replace helper; WithVersionPlaceholder matches the version only where a "v" precedes
 * it.
 */
#include "support/version.h"

#include <utility>

namespace testing_support {
namespace {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // The search resumes past the inserted text, so a replacement that contains `from` is not
  // matched again: "ab" with "a" to "aa" gives "aab".
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

std::string WithVersion(std::string text) {
  return ReplaceAll(std::move(text), kVersionPlaceholder, kVersion);
}

std::string WithVersionPlaceholder(std::string text) {
  // Built by appending: GCC 12's -Wrestrict misreads "v" + std::string at -O3.
  std::string shown = "v";
  shown += kVersion;
  std::string stored = "v";
  stored += kVersionPlaceholder;
  return ReplaceAll(std::move(text), shown, stored);
}

}  // namespace testing_support

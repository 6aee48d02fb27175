#include "host/line_splitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using Splitter = host::LineSplitter<char>;
constexpr std::size_t kLimit = Splitter::kLineLimit;

// Feeds `input` in pieces of `piece` bytes, taking lines as they come; the rest once it
// has all arrived.
std::vector<std::string> Split(const std::string& input, std::size_t piece) {
  Splitter s;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    s.Append(input.data() + at, std::min(piece, input.size() - at));
    while (auto line = s.TakeLine()) lines.push_back(*line);
  }
  if (auto rest = s.TakeRest()) lines.push_back(*rest);
  return lines;
}

GTEST_TEST(LineSplitter, CutsEachLineAtItsLimit) {
  const std::string a(kLimit, 'a');
  struct Case {
    std::string name;
    std::string input;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"short lines", "1\r\n22\n\n", {"1", "22", ""}},
      {"rest without a line end", "1\nrest", {"1", "rest"}},
      {"rest keeps its CR", "1\nrest\r", {"1", "rest\r"}},
      {"a lone CR stays", "a\rb\n", {"a\rb"}},
      {"exactly the limit", a + "\r\nnext\n", {a, "next"}},
      {"one over the limit", a + "b\r\nnext\n", {a, "next"}},
      {"far over the limit", a + std::string(10000, 'b') + "\nnext\n", {a, "next"}},
      // The CR of a CR LF is the character past the limit: dropped, not kept as text.
      {"CR past the limit", a + "\r\n", {a}},
      // The CR fits but is not right before the LF: it is part of the line.
      {"CR at the limit, then more",
       std::string(kLimit - 1, 'a') + "\rxyz\n",
       {std::string(kLimit - 1, 'a') + "\r"}},
      {"CR LF at the limit's edge",
       std::string(kLimit - 1, 'a') + "\r\n",
       {std::string(kLimit - 1, 'a')}},
      {"long rest", std::string(1000, 'r'), {std::string(kLimit, 'r')}},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      EXPECT_EQ(Split(c.input, piece), c.lines) << c.name << ", pieces of " << piece;
    }
  }
}

GTEST_TEST(LineSplitter, NothingUntilALineEnds) {
  Splitter s;
  EXPECT_EQ(s.TakeLine(), std::nullopt);
  EXPECT_EQ(s.TakeRest(), std::nullopt);
  s.Append("ab", 2);
  EXPECT_EQ(s.TakeLine(), std::nullopt);
  s.Append("\r", 1);
  EXPECT_EQ(s.TakeLine(), std::nullopt);
  s.Append("\nc", 2);
  EXPECT_EQ(s.TakeLine(), "ab");
  EXPECT_EQ(s.TakeLine(), std::nullopt);
  EXPECT_EQ(s.TakeRest(), "c");
  EXPECT_EQ(s.TakeRest(), std::nullopt);
}

GTEST_TEST(LineSplitter, WideCharactersCountOneEach) {
  host::LineSplitter<wchar_t> s;
  const std::wstring typed = std::wstring(300, L'\x4E2D') + L"\r\n";
  s.Append(typed.data(), typed.size());
  EXPECT_EQ(s.TakeLine(), std::wstring(kLimit, L'\x4E2D'));
}

}  // namespace

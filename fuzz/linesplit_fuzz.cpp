// The console line splitter over any input, fed in pieces of any size: it gives the same
// lines as splitting the whole input at once would (LF or CR LF ends a line, what follows
// the last line end is a line of its own), each cut to its first 254 characters.
// The first byte of the fuzz input chooses the size of the pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/line_splitter.h"

namespace {

using Splitter = host::LineSplitter<char>;

std::vector<std::string> Expected(const std::string& input) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end; (end = input.find('\n', begin)) != std::string::npos; begin = end + 1) {
    std::string line = input.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line.substr(0, Splitter::kLineLimit));
  }
  if (begin < input.size()) lines.push_back(input.substr(begin, Splitter::kLineLimit));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] + std::size_t{1};
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

  Splitter splitter;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    splitter.Append(input.data() + at, std::min(piece, input.size() - at));
    while (auto line = splitter.TakeLine()) lines.push_back(*line);
  }
  if (auto rest = splitter.TakeRest()) lines.push_back(*rest);
  if (splitter.TakeRest() || splitter.TakeLine()) std::abort();
  if (lines != Expected(input)) std::abort();
  return 0;
}

// quorvel-cmd's batch-line parser over any bytes, and two properties that the program's
// own command lines rely on:
//  - a line with no quote, caret, ">" or GBK byte in it loses nothing: after the
//    leading blanks and "@"s, name, separator and text are the line again;
//  - "echo TEXT >>TARGET" (the probe line's shape) gives back TEXT, blanks included,
//    and TARGET, for any TEXT and TARGET of such plain bytes.
// The words of any text never hold a quote, a blank outside quotes or more bytes than
// the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cmd/batch_line.h"

namespace {

using quorvel::cmd::BatchLine;
using quorvel::cmd::ParseBatchLine;
using quorvel::cmd::Redirect;
using quorvel::cmd::SplitWords;

void Require(bool ok) {
  if (!ok) std::abort();
}

// Bytes the parser gives no meaning of their own.
bool Plain(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x80 && c != '"' && c != '^' && c != '>';
}

bool AllPlain(std::string_view s) {
  for (char c : s) {
    if (!Plain(c)) return false;
  }
  return true;
}

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

void CheckWords(std::string_view text) {
  std::size_t bytes = 0;
  for (const std::string& word : SplitWords(text)) {
    Require(word.find('"') == std::string::npos);
    bytes += word.size();
  }
  Require(bytes <= text.size());
}

void CheckAnyLine(std::string_view line) {
  const BatchLine p = ParseBatchLine(line);
  if (line.find('>') == std::string_view::npos) {
    Require(p.redirect.mode == Redirect::Mode::kNone);
  }
  Require(p.redirect.mode != Redirect::Mode::kNone || p.redirect.target.empty());
  Require(p.name.size() + p.text.size() <= line.size());
  CheckWords(p.text);
  CheckWords(line);

  if (!AllPlain(line)) return;
  std::size_t start = 0;
  while (start < line.size() && (Blank(line[start]) || line[start] == '@')) ++start;
  const std::string_view rest = line.substr(start);
  if (!rest.empty() && rest[0] == ':') {
    Require(p.comment);  // a label
    return;
  }
  Require(p.comment == quorvel::cmd::SameName(p.name, "rem"));
  std::string again = p.name;
  if (p.separator != 0) again.push_back(p.separator);
  again += p.text;
  Require(again == rest);
}

// "echo TEXT >>TARGET" from two plain pieces of the input.
void CheckProbeShape(std::string_view data) {
  const auto cut = data.find('\n');
  if (cut == std::string_view::npos) return;
  const std::string_view text = data.substr(0, cut);
  std::string_view target = data.substr(cut + 1);
  if (!AllPlain(text) || !AllPlain(target)) return;
  if (text.find_first_of("\r\n") != std::string_view::npos) return;
  // The target runs to the next blank; no blanks in it, and it must not be empty.
  while (!target.empty() && Blank(target.front())) target.remove_prefix(1);
  if (target.empty() || target.find_first_of(" \t\r\n") != std::string_view::npos) return;

  const BatchLine p = ParseBatchLine("echo " + std::string(text) + ">>" + std::string(target));
  Require(p.name == "echo" && p.separator == ' ');
  Require(p.text == text);
  Require(p.redirect.mode == Redirect::Mode::kAppend);
  Require(p.redirect.target == target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckAnyLine(bytes);
  CheckProbeShape(bytes);
  return 0;
}

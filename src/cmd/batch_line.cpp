/*
 * Splits one command line into its quiet mark, comment mark, name, separator, text and
 * redirection, in a single pass over the bytes. Each unquoted ">" hands the shared index to
 * TakeTarget, which moves it past the target. The remaining bytes form the command text, from
 * which the name and one separator are cut. A GBK lead byte is copied with its trail byte, so the
 * trail byte is never taken for a quote, caret or ">".
 */
#include "cmd/batch_line.h"

#include "host/encoding.h"

namespace quorvel::cmd {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Ends a command's name, as blanks do.
bool EndsName(char c) {
  return IsBlank(c) || c == ',' || c == ';' || c == '=' || c == '(';
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Takes the redirection target that starts at `i`: blanks first, then a quoted name or
// a run of bytes up to a blank or the next ">".  Carets escape as in the rest of the line.
std::string TakeTarget(std::string_view line, std::size_t& i) {
  while (i < line.size() && IsBlank(line[i])) ++i;
  std::string target;
  bool quoted = false;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && (IsBlank(c) || c == '>')) break;
    if (host::IsGbkLeadByte(c) && i + 1 < line.size()) {
      target.push_back(c);
      ++i;
    } else if (!quoted && c == '^' && i + 1 < line.size()) {
      ++i;
    }
    target.push_back(line[i]);
  }
  return target;
}

}  // namespace

bool EchoSeparator(char c) {
  return c == '.' || c == ':' || c == '/' || c == '\\' || c == '[' || c == ']' || c == '+';
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

BatchLine ParseBatchLine(std::string_view line) {
  BatchLine parsed;
  std::size_t start = 0;
  while (start < line.size() && (IsBlank(line[start]) || line[start] == '@')) {
    if (line[start] == '@') parsed.quiet = true;
    ++start;
  }
  if (start < line.size() && line[start] == ':') {
    parsed.comment = true;
    return parsed;
  }

  // The command's own text, with the redirection taken out and carets resolved.
  std::string command;
  bool quoted = false;
  for (std::size_t i = start; i < line.size();) {
    const char c = line[i];
    if (host::IsGbkLeadByte(c) && i + 1 < line.size()) {
      command.append(line.substr(i, 2));
      i += 2;
      continue;
    }
    if (c == '"') quoted = !quoted;
    // An unquoted caret at the very end of the line is dropped, because the index steps past the
    // end.
    if (!quoted && c == '^') {
      if (i + 1 < line.size()) command.push_back(line[i + 1]);
      i += 2;
      continue;
    }
    if (!quoted && c == '>') {
      // Traced: "echo hi >a >>b" first sets kTruncate with "a", then kAppend with "b", and leaves
      // the command "echo hi  " with both blanks kept.
      const bool append = i + 1 < line.size() && line[i + 1] == '>';
      i += append ? 2 : 1;
      parsed.redirect.mode = append ? Redirect::Mode::kAppend : Redirect::Mode::kTruncate;
      parsed.redirect.target = TakeTarget(line, i);
      continue;
    }
    command.push_back(c);
    ++i;
  }

  std::size_t end = 0;
  while (end < command.size() && !EndsName(command[end])) ++end;
  parsed.name = command.substr(0, end);
  std::size_t text_at = end;
  // Only one separator byte is consumed: "echo  x" gives the name "echo", separator ' ' and text "
  // x".
  if (end < command.size()) parsed.separator = command[text_at++];  // the one separator
  // Bytes like '.' do not end a name, so "echo.hi" first comes out as the whole name; here it is
  // cut after its fourth byte, giving the name "echo", separator '.' and text "hi".
  if (parsed.name.size() > 4 && SameName(std::string_view(parsed.name).substr(0, 4), "echo") &&
      EchoSeparator(parsed.name[4])) {
    parsed.separator = parsed.name[4];
    text_at = 5;
    parsed.name.resize(4);
  }
  parsed.text = command.substr(text_at);
  // Labels returned earlier; a "rem" in any case also marks a comment, but its text is still
  // filled in.
  parsed.comment = SameName(parsed.name, "rem");
  return parsed;
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    // Empty or all-blank text gives no words, while a lone pair of quotes gives one empty word.
    if (i == text.size()) return words;
    std::string word;
    bool quoted = false;
    for (; i < text.size() && (quoted || !IsBlank(text[i])); ++i) {
      if (text[i] == '"') {
        quoted = !quoted;
      } else {
        word.push_back(text[i]);
      }
    }
    words.push_back(std::move(word));
  }
}

}  // namespace quorvel::cmd

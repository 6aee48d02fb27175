// Text files as the program uses them: written whole from the start, or read from the
// start a character or a line at a time.  Every failure ends the program with the
// run-time error stop and the host's error number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/file.h"
#include "rt/ext.h"
#include "rt/sink.h"

namespace rt {

// The byte that ends the readable text of a file (Ctrl-Z), and what reading a
// character at the end yields.
inline constexpr char kEndOfText = 26;
// Longest line a line read keeps.
inline constexpr std::size_t kMaxLine = 255;

class TextOut final : public Sink {
 public:
  // Starts the rewrite of `name`, new or existing (see File::Create): the file keeps its
  // old bytes until Close puts the new ones in place.  A file rewritten where it stands
  // keeps them until the first bytes go out: the first 64 KiB written, or Close.
  explicit TextOut(std::string_view name);
  void Write(std::string_view text) override;
  void WriteUnsigned(std::uint64_t v);
  void WriteReal(Ext v, int decimals);
  // `text`, then CR LF.
  void WriteLn(std::string_view text = {}) override;
  // Writes out what is buffered and closes the file, which ends the rewrite.
  void Close();

 private:
  void Flush();
  host::File file_;
  std::string pending_;
};

class TextIn {
 public:
  // Opens an existing file for reading.
  explicit TextIn(std::string_view name);
  // The next byte of the text; kEndOfText at its end.  A line end is read as its bytes.
  char ReadChar();
  // The rest of the current line, at most kMaxLine bytes of it, then past its end
  // (CR LF, a lone LF or a lone CR).  At or past the end of the text: an empty line.
  std::string ReadLine();
  void SkipLine() { ReadLine(); }
  void Close();

 private:
  int Peek();  // next byte, or -1 at the end of the text
  void Advance() { ++pos_; }
  host::File file_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool ended_ = false;
};

}  // namespace rt

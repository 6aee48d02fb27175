/*
 * TextOut gathers text in pending_ and hands it to the host file once 64 KiB have built up, and
 * again on Close. TextIn refills a 64 KiB buffer whenever pos_ reaches its end. Peek looks at the
 * current byte and Advance moves past it. Every nonzero host error goes through Check to RunError.
 */
#include "rt/textfile.h"

#include "rt/runerror.h"

namespace rt {
namespace {

void Check(int error) {
  if (error != 0) RunError(error);
}

constexpr std::size_t kChunk = 1 << 16;

}  // namespace

TextOut::TextOut(std::string_view name) {
  Check(host::File::Create(name, file_));
}

void TextOut::Write(std::string_view text) {
  pending_.append(text);
  if (pending_.size() >= kChunk) Flush();
}

void TextOut::WriteUnsigned(std::uint64_t v) {
  Write(std::to_string(v));
}

void TextOut::WriteReal(Ext v, int decimals) {
  Write(FixedText(v, decimals));
}

void TextOut::WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextOut::Flush() {
  Check(file_.Write(pending_));
  pending_.clear();
}

void TextOut::Close() {
  Flush();
  Check(file_.Close());
}

TextIn::TextIn(std::string_view name) {
  Check(host::File::OpenRead(name, file_));
}

int TextIn::Peek() {
  if (ended_) return -1;
  if (pos_ == buffer_.size()) {
    buffer_.resize(kChunk);
    std::size_t got = 0;
    Check(file_.Read(buffer_, got));
    // Shrinking the buffer to the bytes read keeps pos_ == size as the refill signal.
    buffer_.resize(got);
    pos_ = 0;
    if (got == 0) {
      ended_ = true;
      return -1;
    }
  }
  const auto byte = static_cast<unsigned char>(buffer_[pos_]);
  // The Ctrl-Z sets ended_, so later bytes are never read.
  if (byte == static_cast<unsigned char>(kEndOfText)) {
    ended_ = true;
    return -1;
  }
  return byte;
}

char TextIn::ReadChar() {
  const int c = Peek();
  if (c < 0) return kEndOfText;
  Advance();
  return static_cast<char>(c);
}

std::string TextIn::ReadLine() {
  std::string line;
  for (int c = Peek(); c >= 0; c = Peek()) {
    Advance();
    if (c == '\n') break;
    if (c == '\r') {
      // A CR followed by LF is taken as one line end.
      if (Peek() == '\n') Advance();
      break;
    }
    // Bytes beyond kMaxLine are dropped but still consumed, so the next read starts on the
    // following line.
    if (line.size() < kMaxLine) line.push_back(static_cast<char>(c));
  }
  return line;
}

void TextIn::Close() {
  Check(file_.Close());
}

}  // namespace rt

// Console input arrives in pieces of any size; the program takes it a line at a time.
//
// A console line holds at most kLineLimit characters: the first kLineLimit of a longer
// line are kept and the rest is dropped as it arrives, so that one endless line costs
// neither memory nor time beyond its length.  Each piece is looked at once.  A splitter
// takes no memory until input arrives: the hosts that hold one are made without any.
#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>

namespace host {

template <class Char>
class LineSplitter {
 public:
  using Line = std::basic_string<Char>;
  // Characters kept of one line: a byte of a pipe or file, a UTF-16 unit of a console.
  static constexpr std::size_t kLineLimit = 254;

  void Append(const Char* data, std::size_t size) {
    for (const Char* end = data + size; data != end; ++data) {
      if (*data == Char('\n')) {
        // A CR right before the LF ends the line with it; one that was dropped is gone.
        if (last_was_cr_ && received_ <= kLineLimit) current_.pop_back();
        lines_.push_back(std::move(current_));
        current_.clear();
        received_ = 0;
        last_was_cr_ = false;
        continue;
      }
      if (received_ < kLineLimit) current_.push_back(*data);
      if (received_ <= kLineLimit) ++received_;  // counts no further than "too long"
      last_was_cr_ = *data == Char('\r');
    }
  }

  // The next whole line, without its LF or CR LF, cut to kLineLimit characters; nullopt
  // until one has arrived.
  std::optional<Line> TakeLine() {
    if (lines_.empty()) return std::nullopt;
    Line line = std::move(lines_.front());
    lines_.pop_front();
    return line;
  }

  // Once input has ended: what came after the last line end, as a line of its own (cut
  // like the others); nullopt when nothing did.
  std::optional<Line> TakeRest() {
    if (auto line = TakeLine()) return line;
    if (received_ == 0) return std::nullopt;
    Line line = std::move(current_);
    current_.clear();
    received_ = 0;
    last_was_cr_ = false;
    return line;
  }

 private:
  std::list<Line> lines_;     // whole lines not yet taken (a list takes no memory while empty)
  Line current_;              // the kept part of the line still arriving
  std::size_t received_ = 0;  // characters of that line so far, up to kLineLimit + 1
  bool last_was_cr_ = false;  // its last character was a CR
};

}  // namespace host

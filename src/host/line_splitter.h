// Console input arrives in pieces of any size; the program takes it a line at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace rt {

template <class Char>
class LineSplitter {
 public:
  using Line = std::basic_string<Char>;

  void Append(const Char* data, std::size_t size) { pending_.append(data, size); }

  // The next whole line, without its LF or CR LF; nullopt until one has arrived.
  std::optional<Line> TakeLine() {
    const auto end = pending_.find(Char('\n'));
    if (end == Line::npos) return std::nullopt;
    Line line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    if (!line.empty() && line.back() == Char('\r')) line.pop_back();
    return line;
  }

  // Once input has ended: what came after the last line end, as a line of its own;
  // nullopt when nothing did.
  std::optional<Line> TakeRest() {
    if (pending_.empty()) return std::nullopt;
    Line line = std::move(pending_);
    pending_.clear();
    return line;
  }

 private:
  Line pending_;
};

}  // namespace rt

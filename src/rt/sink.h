// Where GBK text goes: the console and a text file alike, so that one writer serves both.
#pragma once

#include <string>
#include <string_view>

namespace rt {

class Sink {
 public:
  virtual ~Sink() = default;
  // Writes GBK bytes.
  virtual void Write(std::string_view text) = 0;
  // `text`, then CR LF, in one write.
  virtual void WriteLn(std::string_view text = {}) {
    std::string line(text);
    line += "\r\n";
    Write(line);
  }
};

}  // namespace rt

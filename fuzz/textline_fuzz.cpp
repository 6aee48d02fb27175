// The text-file line reader over any file contents: every line it gives is at most 255
// bytes with no line end or Ctrl-Z in it, reading past the end gives empty lines, and the
// lines are the file's own bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rt/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/dev/shm/quorvel-fuzz-textline-" + std::to_string(getpid());
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // The readable text ends at the first Ctrl-Z.
  const std::string readable = bytes.substr(0, bytes.find('\x1A'));

  // Every line end (CR LF counting once) starts a new line; past the last, lines are empty.
  std::size_t ends = 0;
  for (std::size_t i = 0; i < readable.size(); ++i) {
    if (readable[i] == '\n' ||
        (readable[i] == '\r' && (i + 1 == readable.size() || readable[i + 1] != '\n'))) {
      ++ends;
    }
  }
  rt::TextIn in(path);
  for (std::size_t n = 0; n <= ends; ++n) {
    const std::string line = in.ReadLine();
    if (line.size() > rt::kMaxLine) std::abort();
    if (line.find_first_of("\r\n\x1A") != std::string::npos) std::abort();
    if (readable.find(line) == std::string::npos) std::abort();
  }
  for (int past = 0; past < 2; ++past) {
    if (!in.ReadLine().empty()) std::abort();
  }
  if (in.ReadChar() != rt::kEndOfText) std::abort();
  in.Close();
  return 0;
}

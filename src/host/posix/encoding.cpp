#include "host/encoding.h"

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include <cerrno>
#include <clocale>

#include "host/posix/locale.h"

namespace rt {
namespace {

// One iconv conversion, RAII.
class Converter {
 public:
  Converter(const char* to, const char* from)
      : cd_(iconv_open(to, from)), from_utf8_(strcasecmp(from, "UTF-8") == 0) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`; an input sequence that cannot be converted becomes "?" and the
  // conversion goes on after its first byte (after the whole character for UTF-8).
  std::string operator()(std::string_view in) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::string out;
    char buffer[4096];
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (left > 0) {
      char* dst = buffer;
      std::size_t room = sizeof buffer;
      const std::size_t rc = iconv(cd_, &src, &left, &dst, &room);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
        out.push_back('?');
        do {
          ++src;
          --left;
        } while (from_utf8_ && left > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80);
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
  bool from_utf8_;
};

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  static Converter convert("UTF-8", "GBK");
  return convert(gbk);
}

std::string Utf8ToGbk(std::string_view utf8) {
  static Converter convert("GBK", "UTF-8");
  return convert(utf8);
}

}  // namespace rt

bool posix::TerminalTakesGbk() {
  static const bool gb = [] {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    for (const char* name : {"GBK", "GB2312", "GB18030", "CP936", "EUC-CN"}) {
      if (strcasecmp(codeset, name) == 0) return true;
    }
    return false;
  }();
  return gb;
}

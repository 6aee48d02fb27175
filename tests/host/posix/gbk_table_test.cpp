// The built-in GBK table against the C library's own converter, where this machine has
// one: every code, every character, and strings of random bytes with what no converter
// can take.
#include <iconv.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>
#include <string_view>

#include "host/encoding.h"
#include "support/lacking.h"

namespace {

// The C library's conversion, with the program's rules for what it cannot convert: "?"
// for it, then on after its first byte (after the whole character for UTF-8).
class Reference {
 public:
  Reference(const char* to, const char* from)
      : cd_(iconv_open(to, from)), from_utf8_(std::string_view(from) == "UTF-8") {}
  ~Reference() {
    if (ok()) iconv_close(cd_);
  }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  std::string operator()(std::string in) {
    std::string out;
    char buffer[256];
    char* src = in.data();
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

GTEST_TEST(GbkTable, EveryCodeAsTheCLibraryConvertsIt) {
  Reference from_gbk("UTF-8", "GBK");
  Reference to_gbk("GBK", "UTF-8");
  if (!from_gbk.ok() || !to_gbk.ok())
    GTEST_SKIP() << testing_support::Lacking("a GBK converter in the C library");
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    const std::string single(1, static_cast<char>(lead));
    EXPECT_EQ(host::GbkToUtf8(single), from_gbk(single)) << lead;
    for (int trail = 0x00; trail <= 0xFF; ++trail) {
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      ASSERT_EQ(host::GbkToUtf8(code), from_gbk(code)) << lead << " " << trail;
    }
  }
  for (char32_t c = 0x80; c <= 0x10FFFF; c += c < 0x10000 ? 1 : 0x3FF) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    // Byte by byte: GCC 12 at -O3 sees uninitialised bytes in a string assigned from a
    // brace list.
    std::string utf8;
    if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | c >> 6);
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | c >> 12);
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | c >> 18);
      utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    }
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
    ASSERT_EQ(host::Utf8ToGbk(utf8), to_gbk(utf8)) << static_cast<unsigned>(c);
  }
}

GTEST_TEST(GbkTable, RandomBytesAsTheCLibraryConvertsThem) {
  Reference from_gbk("UTF-8", "GBK");
  Reference to_gbk("GBK", "UTF-8");
  if (!from_gbk.ok() || !to_gbk.ok())
    GTEST_SKIP() << testing_support::Lacking("a GBK converter in the C library");
  std::mt19937 random(20261213);
  // Bytes drawn mostly from the ranges where GBK and UTF-8 characters begin and go on.
  const std::string_view pool =
      "aZ?\\@\x7F\x80\x81\xA1\xB0\xC2\xD6\xE4\xED\xF0\xF4\xF8\xFE\xFF\xA0\xBF";
  for (int n = 0; n < 20000; ++n) {
    std::string in(random() % 12, '\0');
    for (char& b : in) {
      b = random() % 4 == 0 ? static_cast<char>(random() % 256) : pool[random() % pool.size()];
    }
    ASSERT_EQ(host::GbkToUtf8(in), from_gbk(in)) << testing::PrintToString(in);
    ASSERT_EQ(host::Utf8ToGbk(in), to_gbk(in)) << testing::PrintToString(in);
  }
}

}  // namespace

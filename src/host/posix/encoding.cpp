// GBK and UTF-8 through a table made at build time (gbk_table.h, from the build machine's
// C library): the same conversion on every machine, also where the C library has no GBK
// converter of its own (a slim container without its modules, a tight memory limit).
#include "host/encoding.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "gbk_table.h"

namespace host {
namespace {

// The character that the GBK bytes at `in[at]` stand for, and how many bytes they take;
// 0 where none begins there.
std::uint32_t DecodeGbk(std::string_view in, std::size_t at, std::size_t& size) {
  const auto lead = static_cast<unsigned char>(in[at]);
  size = 1;
  if (lead == 0x80) return gbk::kSingle80;
  if (!IsGbkLeadByte(in[at]) || at + 1 >= in.size()) return 0;
  const auto trail = static_cast<unsigned char>(in[at + 1]);
  if (trail < 0x40 || trail > 0xFE) return 0;
  size = 2;
  return gbk::kFromGbk[(lead - 0x81) * 191 + (trail - 0x40)];
}

// The character whose UTF-8 begins at `in[at]`, and how many bytes it takes; 0 bytes
// where no well-formed one begins there (a stray or missing continuation byte, an
// overlong form, a surrogate, beyond U+10FFFF).
std::size_t DecodeUtf8(std::string_view in, std::size_t at, std::uint32_t& c) {
  const auto lead = static_cast<unsigned char>(in[at]);
  std::size_t size;
  std::uint32_t least;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    size = 2, least = 0x80, c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    size = 3, least = 0x800, c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    size = 4, least = 0x10000, c = lead & 0x07;
  } else {
    return 0;
  }
  if (in.size() - at < size) return 0;
  for (std::size_t k = 1; k < size; ++k) {
    const auto b = static_cast<unsigned char>(in[at + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = c << 6 | (b & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return size;
}

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
  } else {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
  }
  out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

// The GBK code of the character `c` (beyond ASCII), 0 where GBK lacks it.
std::uint32_t GbkCode(std::uint32_t c) {
  if (c > 0xFFFF) return 0;
  const auto found = std::lower_bound(std::begin(gbk::kToGbk), std::end(gbk::kToGbk), c << 16);
  return found != std::end(gbk::kToGbk) && *found >> 16 == c ? *found & 0xFFFF : 0;
}

}  // namespace

// A byte sequence that is no GBK character becomes "?", and the conversion goes on after
// its first byte.
std::string GbkToUtf8(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size());
  for (std::size_t at = 0; at < gbk.size();) {
    if (static_cast<unsigned char>(gbk[at]) < 0x80) {
      out.push_back(gbk[at++]);
      continue;
    }
    std::size_t size;
    const std::uint32_t c = DecodeGbk(gbk, at, size);
    if (c == 0) {
      out.push_back('?');
      ++at;
      continue;
    }
    AppendUtf8(out, c);
    at += size;
  }
  return out;
}

// A character GBK lacks, or bytes that are no UTF-8 character, become one "?"; the
// conversion goes on after its first byte and the continuation bytes that follow it.
std::string Utf8ToGbk(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    std::uint32_t c = 0;
    const std::size_t size = DecodeUtf8(utf8, at, c);
    if (size != 0 && c >> 7 == 0xE0000 >> 7) {  // a tag character: left out, as iconv does
      at += size;
      continue;
    }
    const std::uint32_t code = size == 0 ? 0 : c < 0x80 ? c : GbkCode(c);
    if (size != 0 && (c < 0x80 || code != 0)) {
      if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
      at += size;
      continue;
    }
    out.push_back('?');
    do {
      ++at;
    } while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80);
  }
  return out;
}

}  // namespace host

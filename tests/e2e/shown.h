// The program's texts (txt::NAME, GBK) as a terminal under a UTF-8 locale shows them:
// the end-to-end tests wait for and look for these, never a text typed again.
#pragma once

#include <string>
#include <string_view>

#include "host/encoding.h"
#include "quorvel_texts.h"

namespace testing_support {

inline std::string Shown(std::string_view gbk) {
  return host::GbkToUtf8(gbk);
}

}  // namespace testing_support

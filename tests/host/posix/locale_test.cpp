#include "host/posix/locale.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// The character set of a locale name decides, whatever its case and hyphens; a name
// without one, or with one that is no GB set, gives UTF-8.
GTEST_TEST(LocaleName, NamesAGbCharset) {
  struct Case {
    std::string_view name;
    bool gb;
  };
  const Case cases[] = {
      {"zh_CN.GBK", true},
      {"zh_CN.gbk", true},
      {"zh_CN.GB2312", true},
      {"zh_CN.gb18030", true},
      {"zh_CN.GB18030@stroke", true},
      {"zh_CN.CP936", true},
      {"zh_CN.eucCN", true},
      {"zh_CN.EUC-CN", true},
      {"zh_SG.GBK@x", true},
      {"zh_CN.UTF-8", false},
      {"zh_CN", false},  // names no character set
      {"zh_CN@GBK", false},
      {"GBK", false},
      {"C", false},
      {"", false},
      {"zh_CN.GBKX", false},
      {"zh_CN.GB", false},
      {"zh_CN.", false},
      {"zh_CN.GBK.UTF-8", false},
      {"zh_CN.GBKGBKGBKGBKGBKGBK", false},
  };
  for (const Case& c : cases) EXPECT_EQ(posix::NamesGbCharset(c.name), c.gb) << c.name;
  // The C library's own names of its locales' character sets.
  for (const std::string_view codeset : {"GBK", "GB2312", "GB18030", "EUC-CN", "CP936"}) {
    EXPECT_TRUE(posix::IsGbCharset(codeset)) << codeset;
  }
  EXPECT_FALSE(posix::IsGbCharset("ANSI_X3.4-1968"));
  EXPECT_FALSE(posix::IsGbCharset("UTF-8"));
}

}  // namespace

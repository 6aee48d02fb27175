// A library preloaded into the programs that makes the C library name GB18030 as the
// codeset of every locale, as a GB locale (zh_CN.GB18030) would, whether or not the
// machine has one.
#include <langinfo.h>

extern "C" char* nl_langinfo(nl_item item) {
  static char gb18030[] = "GB18030";
  static char none[] = "";
  return item == CODESET ? gb18030 : none;
}

#include "host/posix/executable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/work_dir.h"

namespace {

namespace fs = std::filesystem;

// The current folder holds bin/prog, a link to it (link), and a folder (dir); "no such"
// names nothing.  The proc link stands for /proc/self/exe, which may be missing.
GTEST_TEST(ExecutableFolder, FromTheProcLinkOrTheStartName) {
  testing_support::WorkDir dir;
  const std::string here = fs::canonical(dir.path()).string();
  fs::create_directory("bin");
  testing_support::WriteBytes("bin/prog", "");
  fs::create_symlink(here + "/bin/prog", "link");
  fs::create_directory("dir");
  const std::string bin = here + "/bin/";
  const std::string prog = bin + "prog";
  struct Case {
    const char* proc_link;
    const char* exec_name;
    std::string folder;
  };
  const Case cases[] = {
      {"link", "no such", bin},  // the proc link wins
      {"no such", prog.c_str(), bin},
      {nullptr, "bin/prog", bin},  // relative to the current folder
      {nullptr, "./bin/../bin/prog", bin},
      {nullptr, "link", bin},      // the folder of the file, not of a link to it
      {"no such", "no such", ""},  // never the current folder
      {"no such", nullptr, ""},
      {"no such", "", ""},
      {"no such", "dir", ""},          // not a file
      {"no such", "/dev/fd/999", ""},  // what a start from a descriptor records
      {"bin/prog", "no such", ""},     // a proc link that is no link
  };
  for (const Case& c : cases) {
    EXPECT_EQ(posix::ExecutableFolder(c.proc_link, c.exec_name), c.folder)
        << (c.proc_link ? c.proc_link : "(null)") << ", " << (c.exec_name ? c.exec_name : "(null)");
  }
}

}  // namespace

// The folders of a run of the real programs, for the tests of the scratch folder and of
// the program's end.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// root/cwd is the current folder, root/xdg the data home (drive C in
// xdg/quorvel/drive_c, holding the count "1", hidden and system), root/tmp the
// temporary folder (TMPDIR), root/run a runtime folder (0700) and root/slash_tmp a
// stand-in for /tmp (01777, for a run that mounts it there).
struct Sandbox {
  std::string root;
  std::string cwd;
  std::string xdg;
  std::string drive;
  std::string tmp;
  std::string run;
  std::string slash_tmp;

  // Made in the test's temporary folder, or in `base`.
  explicit Sandbox(const std::string& base = "");
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // The scratch folder's place beside drive C.
  std::string DataPlace() const { return xdg + "/quorvel/scratch"; }
  // The environment of a run: HOME, XDG_DATA_HOME, TMPDIR, no XDG_RUNTIME_DIR, a UTF-8
  // locale.
  std::vector<std::string> Env() const;
};

// The folders of the scratch folders' pattern ("quorvel-" and six letters or digits) in
// `folder`, and anywhere under it.
std::vector<std::filesystem::path> ScratchFoldersIn(const std::filesystem::path& folder);
std::vector<std::filesystem::path> ScratchFoldersUnder(const std::filesystem::path& folder);

// What is in `folder`, and anywhere under it: "name" for a file, "name/" for a folder,
// "name@" for a link, sorted; "<absent>" for a folder that is not there.
std::vector<std::string> Contents(const std::filesystem::path& folder);

}  // namespace testing_support

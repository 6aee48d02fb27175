/*
 * Finds the unprivileged user "nobody", with the group "nogroup" when there is one, hands a folder
 * tree over to it, and builds a command line that runs a command as that user through setpriv with
 * its supplementary groups cleared.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace testing_support {

namespace fs = std::filesystem;

std::optional<Unprivileged> FindUnprivileged() {
  const passwd* user = getpwnam("nobody");
  if (user == nullptr) return std::nullopt;
  const group* g = getgrnam("nogroup");
  // Without "nogroup", the user's own primary group is used.
  return Unprivileged{user->pw_uid, g != nullptr ? g->gr_gid : user->pw_gid};
}

void HandOver(const std::string& root, const Unprivileged& to,
              const std::vector<std::string>& keep_owner) {
  // The user must be able to reach the folder at all.
  for (fs::path p = fs::path(root).parent_path(); p != p.root_path(); p = p.parent_path()) {
    ASSERT_NE(fs::status(p).permissions() & fs::perms::others_exec, fs::perms::none)
        << p << " must be open to every user (set TMPDIR to a folder that is)";
  }
  std::vector<fs::path> paths{root};
  for (const auto& entry : fs::recursive_directory_iterator(root)) paths.push_back(entry.path());
  for (const fs::path& p : paths) {
    // A path is kept only if it matches an entry exactly, spelled as the iterator gives it: the
    // root joined with the names below it.
    if (std::find(keep_owner.begin(), keep_owner.end(), p.string()) != keep_owner.end()) continue;
    // lchown changes a symbolic link itself and leaves its target alone.
    ASSERT_EQ(lchown(p.c_str(), to.uid, to.gid), 0) << p;
  }
}

std::vector<std::string> RunAs(const Unprivileged& as, std::vector<std::string> command) {
  std::vector<std::string> line{"/usr/bin/setpriv", "--reuid=" + std::to_string(as.uid),
                                "--regid=" + std::to_string(as.gid), "--clear-groups"};
  // The command follows the options as it is; nothing here runs it.
  line.insert(line.end(), command.begin(), command.end());
  return line;
}

}  // namespace testing_support

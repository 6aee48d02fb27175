// Running a program of the test as an unprivileged user, where the suite runs as root:
// permission bits stop nothing for root, and a folder of "another user" needs one.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The unprivileged user and group: nobody and nogroup.
struct Unprivileged {
  uid_t uid;
  gid_t gid;
};
// nobody, where the system has the user.
std::optional<Unprivileged> FindUnprivileged();
// Gives the folder `root`, with all in it, to `to`, except the paths in `keep_owner`,
// which keep theirs.  Fails the test where a folder above `root` is closed to others.
void HandOver(const std::string& root, const Unprivileged& to,
              const std::vector<std::string>& keep_owner = {});
// The command line that runs `command` as `as`: through setpriv (util-linux), with no
// supplementary groups.
std::vector<std::string> RunAs(const Unprivileged& as, std::vector<std::string> command);

}  // namespace testing_support

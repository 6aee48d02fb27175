#include "host/posix/scratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/posix/open_dir.h"
#include "host/posix/paths.h"
#include "host/posix/signals.h"

namespace posix {
namespace {

// The folders' names: "quorvel-" and six letters or digits.
constexpr std::string_view kStem = "quorvel-";
constexpr std::size_t kSuffix = 6;
constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// What OpenPlace gives for a place that is not the user's own or that others may write,
// and MakeIn for a place removed before it could be locked.
constexpr int kNotPrivate = -1;
constexpr int kPlaceGone = -2;

// A folder held, as the end step needs it: its descriptor, the descriptor of the folder
// it lies in, its name there and its identity.
struct HeldFolder {
  int fd = -1;
  int parent = -1;
  char name[64] = {};
  dev_t device = 0;
  ino_t inode = 0;
};
// The scratch folder and its place, in static storage.
struct Held {
  volatile sig_atomic_t ready = 0;
  HeldFolder folder;
  HeldFolder place;
};
Held held;
// The owners of those descriptors.
Fd parent_fd;
Fd place_fd;
std::shared_ptr<const Fd> folder_fd;

// Removes the files in the folder `fd` holds (it holds no folders of the program's), by
// the descriptor alone; async-signal-safe.  A file made meanwhile is taken by the next
// pass.
void EmptyFolder(int fd) {
  alignas(dirent64) char buffer[4096];
  for (int pass = 0; pass < 16; ++pass) {
    if (lseek(fd, 0, SEEK_SET) != 0) return;
    bool any = false;
    for (ssize_t n; (n = getdents64(fd, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        any = true;
        unlinkat(fd, name, 0);
      }
    }
    if (!any) return;
  }
}

// Removes the folder `f` from the folder it lies in where it is empty and its name
// there still leads to it.  Async-signal-safe.
void RemoveFolder(const HeldFolder& f) {
  struct stat st;
  if (fstatat(f.parent, f.name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == f.device &&
      st.st_ino == f.inode) {
    unlinkat(f.parent, f.name, AT_REMOVEDIR);
  }
}

// The end step: empties the folder and removes it, then its place where no other
// instance is in it: with the place's lock, which an instance holds only while it
// sweeps the place and makes its folder there, or leaves it.  Async-signal-safe; once.
void RemoveHeld(int) {
  if (!held.ready) return;
  held.ready = 0;
  EmptyFolder(held.folder.fd);
  RemoveFolder(held.folder);
  int locked;
  while ((locked = flock(held.place.fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  RemoveFolder(held.place);
  if (locked == 0) flock(held.place.fd, LOCK_UN);
}

// Fills `f` for the folder `fd` holds, named `name` in the folder `parent` holds.
void Note(HeldFolder& f, int fd, int parent, const std::string& name) {
  struct stat st {};
  fstat(fd, &st);
  f.fd = fd;
  f.parent = parent;
  std::memcpy(f.name, name.c_str(), std::min(name.size() + 1, sizeof f.name));
  f.name[sizeof f.name - 1] = '\0';
  f.device = st.st_dev;
  f.inode = st.st_ino;
}

// Whether `name` is of the folders' pattern.
bool IsScratchName(std::string_view name) {
  return name.size() == kStem.size() + kSuffix && name.starts_with(kStem) &&
         name.substr(kStem.size()).find_first_not_of(kLetters) == std::string_view::npos;
}

// A place to try: the folder `leaf` in `parent`.
struct Place {
  std::string parent;
  std::string leaf;
  bool parent_private = false;  // the parent must be the user's alone (XDG_RUNTIME_DIR)
  bool make_parent = false;     // the parent is made with its parents when missing
};

// The places to try, in order; `named` is the index of the one a failure names.
std::vector<Place> Places(std::size_t& named) {
  std::vector<Place> places;
  const std::string user = "quorvel-" + std::to_string(geteuid());
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && runtime[0] == '/') {
    places.push_back({runtime, "quorvel", true, false});
  }
  named = places.size();
  if (const std::string data = DataFolder(); !data.empty()) {
    places.push_back({data, "scratch", false, true});
  } else {
    named = std::string::npos;
  }
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && tmpdir[0] == '/') {
    places.push_back({tmpdir, user, false, false});
  }
  places.push_back({"/tmp", user, false, false});
  if (named == std::string::npos) named = places.size() - 1;
  return places;
}

// Whether `st` is a folder of the user's own that nobody else may write.
bool IsPrivate(const struct stat& st, mode_t others) {
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & others) == 0;
}

// Opens the place and the folder it lies in, making it where it is missing.  0, an
// errno value, or kNotPrivate.
int OpenPlace(const Place& p, Fd& parent, Fd& out) {
  if (p.make_parent) {
    if (const int err = MakeFolders(p.parent); err != 0) return err;
  }
  parent.reset(open(p.parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.valid()) return errno;
  struct stat st;
  if (p.parent_private && (fstat(parent.get(), &st) != 0 || !IsPrivate(st, 077))) {
    return kNotPrivate;
  }
  if (mkdirat(parent.get(), p.leaf.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  Fd place(openat(parent.get(), p.leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!place.valid()) return errno == ELOOP ? kNotPrivate : errno;
  if (fstat(place.get(), &st) != 0) return errno;
  if (!IsPrivate(st, S_IWGRP | S_IWOTH)) return kNotPrivate;
  out = std::move(place);
  return 0;
}

// Removes the folders of the pattern in `place` that carry no lock: what instances that
// could not clean up left.  For the holder of the place's lock.
void Sweep(int place) {
  OpenDir dir(place, ".");  // a descriptor of its own, which the stream may move on
  if (!dir) return;
  while (const dirent* entry = dir.Next()) {
    if (!IsScratchName(entry->d_name)) continue;
    const Fd folder(openat(place, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!folder.valid() || fstat(folder.get(), &st) != 0 || st.st_uid != geteuid() ||
        flock(folder.get(), LOCK_EX | LOCK_NB) != 0) {
      continue;
    }
    EmptyFolder(folder.get());
    unlinkat(place, entry->d_name, AT_REMOVEDIR);
  }
}

// Takes the place's lock for as long as it lives, where the file system has locks: the
// sweep and the making of a folder are one instance's at a time, so that no sweep finds
// a folder made but not yet locked.
class PlaceLock {
 public:
  explicit PlaceLock(int place) : place_(place) {
    int result;
    while ((result = flock(place_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    locked_ = result == 0;
  }
  ~PlaceLock() {
    if (locked_) flock(place_, LOCK_UN);
  }
  PlaceLock(const PlaceLock&) = delete;
  PlaceLock& operator=(const PlaceLock&) = delete;
  bool locked() const { return locked_; }

 private:
  int place_;
  bool locked_ = false;
};

// Makes the folder in `place` (named `leaf` in `parent`), locked, and holds it.  0, an
// errno value, or kPlaceGone where the last instance to leave the place removed it
// before it could be locked.
int MakeIn(Fd parent, const std::string& leaf, Fd place) {
  static std::minstd_rand random(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ (getpid() << 16)));
  const PlaceLock lock(place.get());
  struct stat st;
  if (fstat(place.get(), &st) != 0 || st.st_nlink == 0) return kPlaceGone;
  if (lock.locked()) Sweep(place.get());
  // No end signal between the folder's making and its holding: it goes with the program.
  const HoldEndSignals hold;
  std::string name;
  for (int tries = 0;; ++tries) {
    name = kStem;
    for (std::size_t i = 0; i < kSuffix; ++i) name.push_back(kLetters[random() % kLetters.size()]);
    if (mkdirat(place.get(), name.c_str(), 0700) == 0) break;
    if (errno != EEXIST || tries == 100) return errno;
  }
  auto folder = std::make_shared<Fd>(
      openat(place.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder->valid()) {
    const int err = errno;
    unlinkat(place.get(), name.c_str(), AT_REMOVEDIR);
    return err;
  }
  fchmod(folder->get(), 0700);  // whatever the umask
  flock(folder->get(), LOCK_EX | LOCK_NB);
  Note(held.place, place.get(), parent.get(), leaf);
  Note(held.folder, folder->get(), place.get(), name);
  parent_fd = std::move(parent);
  place_fd = std::move(place);
  folder_fd = std::move(folder);
  held.ready = 1;
  return 0;
}

// Whether the folder held was removed: a removed folder has no links left.
bool HeldIsGone() {
  struct stat st;
  return fstat(held.folder.fd, &st) != 0 || st.st_nlink == 0;
}

}  // namespace

bool MakeScratch(ScratchFailure& failure) {
  if (held.ready && !HeldIsGone()) return true;
  if (held.ready) RemoveScratch();
  AtEnd(EndStep::kScratch, RemoveHeld);
  CatchEndSignals();
  std::size_t named = 0;
  const std::vector<Place> places = Places(named);
  for (std::size_t i = 0; i < places.size(); ++i) {
    int err = kPlaceGone;
    for (int tries = 0; tries < 10 && err == kPlaceGone; ++tries) {
      Fd parent, place;
      err = OpenPlace(places[i], parent, place);
      if (err == 0) err = MakeIn(std::move(parent), places[i].leaf, std::move(place));
    }
    if (err == 0) return true;
    if (err == kPlaceGone) err = ENOENT;
    if (i == named)
      failure = {places[i].parent + "/" + places[i].leaf, err == kNotPrivate ? 0 : err};
  }
  return false;
}

std::shared_ptr<const Fd> ScratchDescriptor() {
  return held.ready ? folder_fd : nullptr;
}

void RemoveScratch() {
  {
    const HoldEndSignals hold;
    RemoveHeld(0);
  }
  folder_fd.reset();
  place_fd.reset();
  parent_fd.reset();
}

}  // namespace posix

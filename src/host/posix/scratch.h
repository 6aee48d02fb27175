// The program's scratch folder on a POSIX host: where the files it hands the command
// interpreter lie, and the interpreter's current folder.
//
// The folder, "quorvel-XXXXXX" (0700), is made in a place that only the user may write,
// the first of these that can be had:
//   1. $XDG_RUNTIME_DIR/quorvel, where $XDG_RUNTIME_DIR is an absolute path to a folder
//      of the user's own that nobody else may enter (the XDG rules: mode 0700);
//   2. "scratch" in the program's data folder, beside drive C
//      ($XDG_DATA_HOME/quorvel/scratch or ~/.local/share/quorvel/scratch);
//   3. "quorvel-UID" in $TMPDIR (when it is an absolute path), then in /tmp.
// Each place is made when missing (0700, the data folder with its parents) and taken only
// where it is a folder, not a link, of the user's own that nobody else may write.  The
// folder is held by a descriptor from the moment it is made: the program's own files in
// it are made, read and removed from that descriptor (paths.h, the "?:\" names), and
// the interpreter starts in it through the descriptor, so that a folder renamed or put
// in its place redirects nothing.  Its name never passes through the program's own file
// names: a backslash in $TMPDIR is a character like any other.
//
// While it is in use the folder carries an advisory lock (flock).  Making one, the
// program removes the folders of the pattern in the same place that carry none: what
// instances ended by SIGKILL or a power cut left.  A folder removed meanwhile (a
// cleaner of temporary files) is made again when it is next needed.
#pragma once

#include <memory>
#include <string>

#include "host/posix/fd.h"

namespace posix {

// Why no scratch folder could be made: the place that the program names (the data
// folder's where there is a home folder, else the last one tried) and the errno value
// of its failure; 0 there for a place that is not the user's own, or that others may
// write.
struct ScratchFailure {
  std::string place;
  int err = 0;
};

// Makes the scratch folder unless it is there (made again where it was removed); true
// when it is there, else false with `failure` filled in.
bool MakeScratch(ScratchFailure& failure);
// The descriptor that holds the scratch folder; null when none is made.
std::shared_ptr<const Fd> ScratchDescriptor();
// Removes the scratch folder with the files in it, and lets go of it.
void RemoveScratch();

}  // namespace posix

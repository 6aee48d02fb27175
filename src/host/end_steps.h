// The end steps: what each part of a host leaves that must not outlast the program, put
// right however the program ends (host/posix/signals.h, host/windows/ending.h run them).
#pragma once

namespace host {

// The end steps, in the order they run.
enum class EndStep {
  kChild,     // the interpreter still running is ended and waited for
  kRewrites,  // unfinished new files of rewrites are removed
  kScratch,   // the scratch folder is removed with what it holds
  kTitle,     // the window title is given back
  kCount,
};

}  // namespace host

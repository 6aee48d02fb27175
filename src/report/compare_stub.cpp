// Stands in for the comparison until it is merged.
#include "host/streams.h"
#include "report/compare.h"

namespace report {

int Compare(std::span<const std::string> files) {
  (void)files;
  host::PutOnStandardError("quorvel: --compare is not built into this program\n");
  return 2;
}

}  // namespace report

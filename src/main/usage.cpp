/*
 * Builds the usage-error text, the prefix and what was wrong, then the --help pointer, for a
 * single write.
 */
#include "main/usage.h"

#include <string>

#include "host/streams.h"
#include "quorvel_texts.h"

namespace quorvel {

int UsageError(std::string_view what) {
  std::string lines(txt::USAGE_PREFIX);
  lines += what;
  lines += '\n';
  lines += txt::USAGE_TRY;
  lines += '\n';
  host::PutOnStandardError(lines);
  return kUsageStatus;
}

}  // namespace quorvel

/*
 * Implements the environment helpers with POSIX getenv, setenv and unsetenv, and reports a
 * non-Windows host.
 */
#include <stdlib.h>

#include "support/environment.h"

namespace testing_support {

std::optional<std::string> GetEnv(const std::string& name) {
  const char* value = getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool HostIsWindows() {
  return false;
}

void SetEnv(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    // The last argument 1 replaces a value that is already set.
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace testing_support

/*
 * Implements the environment helpers for Windows: getenv reads, _putenv_s writes, and the host
 * reports as Windows.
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
  return true;
}

// So a value of "" also removes the variable here, and nullopt and "" cannot be told apart on this
// host.
void SetEnv(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes the variable.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
}

}  // namespace testing_support

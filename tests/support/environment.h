// Setting the process's environment in tests, on either host.
#pragma once

#include <optional>
#include <string>

namespace testing_support {

// The variable's value, or nullopt when it is not set.
std::optional<std::string> GetEnv(const std::string& name);
// Whether the tests run on a Windows host (natively or under Wine).
bool HostIsWindows();
// Sets the variable, or removes it for nullopt.
void SetEnv(const std::string& name, const std::optional<std::string>& value);

}  // namespace testing_support

/*
 * Holds the host a test installed, which Current prefers over the system host, and ends each
 * stop-report line with CR LF.
 */
#include "host/host.h"

#include <span>
#include <string>

namespace host {
namespace {
Host* installed = nullptr;
}

Host& Current() {
  return installed != nullptr ? *installed : SystemHost();
}

void UseHost(Host* h) {
  installed = h;
}

std::string ReportText(std::span<const std::string> report) {
  std::string text;
  // An empty report gives an empty text.
  for (const auto& line : report) text += line + "\r\n";
  return text;
}

}  // namespace host

#include "host/host.h"

namespace rt {
namespace {
Host* installed = nullptr;
}

Host& host() {
  return installed != nullptr ? *installed : SystemHost();
}

void UseHost(Host* h) {
  installed = h;
}

}  // namespace rt

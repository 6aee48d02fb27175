#include "screens/banner.h"

namespace quorvel {

void ShowStartScreen() {}

}  // namespace quorvel

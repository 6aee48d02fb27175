#include "screens/farewell.h"

namespace quorvel {

void ENDADV() {}

}  // namespace quorvel

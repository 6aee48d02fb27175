#include "bench/class.h"

#include "rt/runerror.h"

namespace quorvel {

void CLASS(double) { rt::Frame frame{"CLASS"}; }

}  // namespace quorvel

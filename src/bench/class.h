#pragma once

namespace quorvel {

// Shows the score, bar and grade for the average time per core `A`, and asks
// whether to save them.
void CLASS(double A);

}  // namespace quorvel

/*
 * Moving the shared counter makes every ticket taken before it report cancelled.
 */
#include "lyricspace/operation.h"

namespace htonal {

void OperationGeneration::Advance() {
  int16_t v = counter_->load();
  counter_->store(v >= 1000 ? int16_t{0} : static_cast<int16_t>(v + 1));
}

}  // namespace htonal

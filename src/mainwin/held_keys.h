// Which key releases end a real press. X11 repeats a held key as release and
// press pairs that share one timestamp. Qt marks such pairs as repeats only
// when the press has already arrived as it reads the release; a pair it
// misses is recognised here by the shared timestamp, and the key's further
// releases are then swallowed until the key is pressed anew. So a key acts
// once per press however long it is held.
#pragma once

#include <cstdint>

namespace htonal {

class HeldKeys {
 public:
  // A press of key at timeMs; repeat as the toolkit marked it.
  void Press(int key, uint64_t timeMs, bool repeat) {
    if (repeat) return;
    if (released_ && key == lastReleaseKey_ && timeMs == lastReleaseMs_) {
      heldKey_ = key;  // the second half of a repeat pair the toolkit missed
    } else if (key == heldKey_) {
      heldKey_ = 0;
    }
  }

  // Whether this release of key at timeMs ends a press that is still to act.
  bool Release(int key, uint64_t timeMs, bool repeat) {
    if (repeat) return false;
    released_ = true;
    lastReleaseKey_ = key;
    lastReleaseMs_ = timeMs;
    return key != heldKey_;
  }

 private:
  bool released_ = false;
  int lastReleaseKey_ = 0;
  uint64_t lastReleaseMs_ = 0;
  int heldKey_ = 0;  // a key held down and already acted on
};

}  // namespace htonal

// The single instance as start-up sees it: the lock taken, and a first
// instance listening for hand-overs as soon as it holds the lock. Shared by the
// program and its two-process test stand-in.
#pragma once

#include "platform/single_instance.h"
#include "shell/startup.h"

namespace htonal {

inline InstanceStart StartInstance(SingleInstance& instance) {
  switch (instance.TakeLock()) {
    case LockResult::kHeld:
      return {InstanceRole::kSecond, ""};
    case LockResult::kUnavailable:
      return {InstanceRole::kUnavailable, instance.Problem()};
    case LockResult::kTaken:
      break;
  }
  instance.Listen();  // a failure is reported, and the first instance runs on
  return {InstanceRole::kFirst, instance.Problem()};
}

}  // namespace htonal

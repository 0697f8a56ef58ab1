// What every lyric-space operation shares: the per-window generation that
// cancels a running worker, and the session opened for one operation.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "lyricspace/space_config.h"
#include "platform/inet.h"

namespace htonal {

// A 16-bit counter per window (and one of the player's): advanced when the
// window closes or a newer operation of the same kind starts. A worker holds
// a ticket and stops after any step once the counter has moved on.
class OperationGeneration {
 public:
  int16_t Value() const { return counter_->load(); }
  // 0..1000, then 0 again.
  void Advance();

  class Ticket {
   public:
    bool Cancelled() const { return counter_->load() != start_; }
    int16_t Start() const { return start_; }

   private:
    friend class OperationGeneration;
    Ticket(std::shared_ptr<std::atomic<int16_t>> counter, int16_t start)
        : counter_(std::move(counter)), start_(start) {}
    std::shared_ptr<std::atomic<int16_t>> counter_;
    int16_t start_;
  };
  // A ticket for an operation starting now. It keeps the counter alive, so a
  // worker may outlive the window it belongs to.
  Ticket Begin() const { return Ticket(counter_, counter_->load()); }

 private:
  std::shared_ptr<std::atomic<int16_t>> counter_ = std::make_shared<std::atomic<int16_t>>(0);
};

// A progress report: the strip's width in pixels, 0..64.
using ProgressReport = std::function<void(int32_t width)>;

}  // namespace htonal

// The thread on which every call into one GStreamer pipeline runs, so that
// the caller (the UI thread) waits for each call at most a deadline. A
// pipeline can stop answering: a source blocked in open() or read(), a parser
// spinning on a broken file; setting it to NULL then waits for its streaming
// thread forever. After a call overruns, the pipeline is left alone: later
// calls fail at once, and the last one (the teardown) runs whenever the thread
// gets free, however long that takes, without anyone waiting for it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace htonal {

class PipelineThread {
 public:
  PipelineThread();
  ~PipelineThread();
  PipelineThread(const PipelineThread&) = delete;
  PipelineThread& operator=(const PipelineThread&) = delete;

  // Runs `task` on the thread and waits for it at most `deadline`. False when
  // it overran, or an earlier call did. A task that overruns still runs to its
  // end later, so it must own or share whatever it touches.
  bool Run(std::function<void()> task, std::chrono::milliseconds deadline);

  // Run for a task with a result; nullopt when it overran.
  template <typename T>
  std::optional<T> Get(std::function<T()> task, std::chrono::milliseconds deadline) {
    auto result = std::make_shared<std::optional<T>>();
    if (!Run([task = std::move(task), result] { *result = task(); }, deadline)) return std::nullopt;
    return *result;
  }

  // Runs the last task, then lets the thread end; waits for it at most
  // `deadline` (not at all after an overrun) and leaves the rest to the thread.
  void Finish(std::function<void()> task, std::chrono::milliseconds deadline);

  bool Overran() const { return overran_; }

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  bool overran_ = false;
};

}  // namespace htonal

#include "platform/mci_pipeline_thread.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace htonal {

// What the thread and its owner share: the owner may leave before the thread
// is done, so neither side owns it alone.
struct PipelineThread::Shared {
  std::mutex mutex;
  std::condition_variable posted;  // a task or the end for the thread
  std::condition_variable done;    // a finished task for the owner
  std::deque<std::function<void()>> tasks;
  uint64_t postedCount = 0;
  uint64_t doneCount = 0;
  bool ending = false;

  uint64_t Post(std::function<void()> task) {
    std::lock_guard lock(mutex);
    tasks.push_back(std::move(task));
    return ++postedCount;
  }

  bool WaitFor(uint64_t ticket, std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex);
    return done.wait_for(lock, deadline, [&] { return doneCount >= ticket; });
  }

  void Serve() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex);
        posted.wait(lock, [this] { return !tasks.empty() || ending; });
        if (tasks.empty()) return;
        task = std::move(tasks.front());
        tasks.pop_front();
      }
      task();
      task = nullptr;  // what it holds goes here, before the owner hears it is done
      {
        std::lock_guard lock(mutex);
        ++doneCount;
      }
      done.notify_all();
    }
  }
};

PipelineThread::PipelineThread() : shared_(std::make_shared<Shared>()) {
  thread_ = std::thread([shared = shared_] { shared->Serve(); });
}

PipelineThread::~PipelineThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->ending = true;
  }
  shared_->posted.notify_one();
  // Without an overrun every task has finished and the thread only returns.
  if (overran_) thread_.detach();
  else thread_.join();
}

bool PipelineThread::Run(std::function<void()> task, std::chrono::milliseconds deadline) {
  if (overran_ || !thread_.joinable()) return false;
  uint64_t ticket = shared_->Post(std::move(task));
  shared_->posted.notify_one();
  overran_ = !shared_->WaitFor(ticket, deadline);
  return !overran_;
}

void PipelineThread::Finish(std::function<void()> task, std::chrono::milliseconds deadline) {
  if (!thread_.joinable()) return;
  uint64_t ticket = shared_->Post(std::move(task));
  {
    std::lock_guard lock(shared_->mutex);
    shared_->ending = true;
  }
  shared_->posted.notify_one();
  if (!overran_ && shared_->WaitFor(ticket, deadline)) {
    thread_.join();  // it has nothing left to do but return
  } else {
    overran_ = true;
    thread_.detach();
  }
}

}  // namespace htonal

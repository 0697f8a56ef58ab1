// The thread that runs a pipeline's calls: a call that overruns its deadline
// gives the pipeline up, and the teardown still runs once the thread is free.
#include "platform/mci_pipeline_thread.h"

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace htonal {
namespace {

using std::chrono::milliseconds;

TEST(PipelineThread, RunsCallsInOrderAndGivesUpAfterAnOverrun) {
  std::promise<void> unblock;
  std::shared_future<void> unblocked = unblock.get_future().share();
  auto tornDown = std::make_shared<std::promise<void>>();
  std::future<void> tornDownSeen = tornDown->get_future();
  auto skipped = std::make_shared<std::atomic<bool>>(true);
  {
    PipelineThread thread;
    EXPECT_EQ(thread.Get<int>([] { return 7; }, milliseconds(10000)), 7);
    EXPECT_FALSE(thread.Overran());
    // A call stuck until the test lets it go: the caller is not kept waiting.
    EXPECT_FALSE(thread.Run([unblocked] { unblocked.wait(); }, milliseconds(50)));
    EXPECT_TRUE(thread.Overran());
    // Later calls are refused at once and never run.
    EXPECT_EQ(thread.Get<int>(
                  [skipped] {
                    *skipped = false;
                    return 1;
                  },
                  milliseconds(10000)),
              std::nullopt);
    thread.Finish([tornDown] { tornDown->set_value(); }, milliseconds(10000));
  }
  // The owner is gone; the teardown runs once the stuck call returns.
  EXPECT_EQ(tornDownSeen.wait_for(milliseconds(0)), std::future_status::timeout);
  unblock.set_value();
  EXPECT_EQ(tornDownSeen.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(*skipped);
}

TEST(PipelineThread, FinishWaitsForAQuickTeardown) {
  bool tornDown = false;
  PipelineThread thread;
  thread.Finish([&tornDown] { tornDown = true; }, milliseconds(10000));
  EXPECT_TRUE(tornDown);
  EXPECT_FALSE(thread.Overran());
}

}  // namespace
}  // namespace htonal

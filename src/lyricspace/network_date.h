// The standard date of the lyric space: today in UTC+8, taken from the
// "Date:" header of a web server's answer rather than the computer's clock.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "lyricspace/space_config.h"

namespace htonal {

// The four request lines, each ended by CR LF: an absolute-URL GET, a
// referer, the agent and the empty line.
std::string DateRequest(std::string_view host);

// The NetworkDate that the received bytes give ("AD07-15-2008"), "" when they
// give none (no "Date:", no "GMT", an unknown month, an invalid date).
std::string ParseNetworkDate(std::string_view received);

// One request to the date server: at most 1024 received bytes, every wait
// bounded by the time-out; "" when nothing usable arrives.
std::string FetchNetworkDateNow(const SpaceConfig& config);

// The process-wide date, set once by the first fetch that succeeds, and the
// busy flag that makes a second request do nothing while one runs.
class NetworkDateState {
 public:
  // Starts the fetch on a worker thread unless one runs or the date is known;
  // `done` is called on the worker with the date ("" on failure) after the
  // state is updated. False when nothing was started.
  bool Fetch(const SpaceConfig& config, std::function<void(const std::string&)> done);
  std::string Date() const;
  bool Busy() const { return shared_->busy.load(); }
  // Sets the date unless it is known already.
  void Set(const std::string& date);

 private:
  // Shared with a running worker, which may outlive the state's owner.
  struct Shared {
    mutable std::mutex mutex;
    std::string date;
    std::atomic<bool> busy{false};
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace htonal

// The steps of one lyric-space worker: after each network step the ticket is
// tested and, while it holds, the strip widened; the session is opened with
// the two widths of its two handles.
#pragma once

#include <memory>

#include "lyricspace/operation.h"
#include "lyricspace/space_config.h"
#include "platform/inet.h"

namespace htonal {

class OperationSteps {
 public:
  OperationSteps(const OperationGeneration::Ticket& ticket, const ProgressReport& progress)
      : ticket_(ticket), progress_(progress) {}
  // False once the ticket is cancelled; else reports the width.
  bool Done(int32_t width) {
    if (ticket_.Cancelled()) return false;
    if (progress_) progress_(width);
    return true;
  }
  bool Cancelled() const { return ticket_.Cancelled(); }

 private:
  const OperationGeneration::Ticket& ticket_;
  const ProgressReport& progress_;
};

// A session opened for an operation: nullptr when there is no connection or
// it could not be opened (failed), or when the ticket was cancelled meanwhile.
struct OperationSession {
  std::unique_ptr<FtpSession> session;
  bool cancelled = false;
};
inline OperationSession OpenOperationSession(const SpaceConfig& config, OperationSteps& steps,
                                             int32_t internetWidth, int32_t connectionWidth) {
  OperationSession s;
  if (ConnectionKind(config) != 0) s.session = FtpSession::Open(config.Endpoint());
  // One call makes both handles: the first width stands for the first.
  const bool goOn = steps.Done(internetWidth) && (!s.session || steps.Done(connectionWidth));
  if (!goOn) {
    s.session.reset();
    s.cancelled = true;
  }
  return s;
}

}  // namespace htonal

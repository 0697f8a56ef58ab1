// One open audio file played by GStreamer's playbin into our output bin. No
// main loop runs, so every call first reads what the bus has gathered (end of
// stream, errors). Every call into the pipeline runs on its own thread and is
// waited for at most a deadline: a pipeline that stops answering fails the
// stream and is torn down off the caller's thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/mci_command.h"
#include "platform/mci_pipeline_thread.h"

typedef struct _GstBus GstBus;
typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

namespace htonal {

class OutputBin;

class AudioStream {
 public:
  // Prerolls the file so that its length is known. On failure returns nullptr
  // and sets `error` to the MCI code.
  static std::unique_ptr<AudioStream> Open(const std::string& diskPath, const AudioOutput& output,
                                           uint32_t& error);
  // Stops the pipeline and closes the recording; waits for that at most a
  // couple of seconds, then leaves it to finish on the pipeline's thread.
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // Takes in what the pipeline reported since the last call (end of stream,
  // errors); the device calls it before each command.
  void ReadBus();

  int64_t LengthMs();
  int64_t PositionMs();
  std::string_view Mode();  // "playing", "paused" or "stopped"

  uint32_t Play();
  uint32_t Pause();
  // Leaves the stream stopped at the target, as MCI's seek does.
  uint32_t Seek(int64_t targetMs);
  uint32_t SeekToEnd();

  void SetVolume(int64_t volume);  // 0..1000
  void SetSoundOn(bool on);
  void SetChannel(MciChannels which, bool on);

 private:
  enum class State { kStopped, kPlaying, kPaused };

  AudioStream(GstElement* playbin, std::unique_ptr<OutputBin> output);
  uint32_t Preroll();
  // A flushing, accurate seek that leaves the pipeline paused; false on failure.
  bool FlushTo(int64_t ms);
  // Runs a call on the pipeline's thread; nullopt when it overran, which fails the stream.
  template <typename T, typename F>
  std::optional<T> Call(F task, std::chrono::milliseconds deadline);
  void HandleMessage(GstMessage* message);
  void ApplySound();

  GstElement* playbin_;
  GstBus* bus_;
  // Shared with the tasks on the pipeline's thread, which may outlive the stream.
  std::shared_ptr<OutputBin> output_;
  PipelineThread thread_;
  State state_ = State::kStopped;
  bool atEnd_ = false;
  bool failed_ = false;
  std::optional<int64_t> heldMs_;  // a seek target, shown until playback resumes
  int64_t lastPositionMs_ = 0;
  int64_t lengthMs_ = 0;
  bool lengthChanged_ = false;  // the pipeline reported a new length since it was read
  int64_t volume_ = 1000;
  bool soundOn_ = true;
  MciChannels channels_{true, true};
};

}  // namespace htonal

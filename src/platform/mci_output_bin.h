// The sink bin that playbin plays into. Volume, mute and channel selection act
// on the samples here, right before the output, so that a change is heard at
// once (in playbin's audio-filter it lags by the sink queue, about a second)
// and so that a WAV recording holds what the user would hear.
#pragma once

#include <gst/gst.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/mci_command.h"

namespace htonal {

class OutputBin {
 public:
  // nullptr when an element is missing from the installation.
  static std::unique_ptr<OutputBin> Create(const AudioOutput& output);
  ~OutputBin();
  OutputBin(const OutputBin&) = delete;
  OutputBin& operator=(const OutputBin&) = delete;

  GstElement* Bin() const { return bin_; }
  // factor 0..1 on the samples; channels off are silent.
  void SetSound(double factor, bool mute, MciChannels channels);
  // Closes the recording, if any, so its header holds the final sizes. Call
  // once the pipeline has stopped.
  void Finish();

 private:
  OutputBin() = default;
  bool BuildHead();
  // volume, panorama and a converter after `from`; the converter, or nullptr.
  GstElement* AddSoundControls(GstElement* from);
  bool BuildDesktopTail();
  bool BuildNullTail();
  bool BuildWavTail(const std::string& path);
  void AddFileProbes();
  bool StartRecording();
  void StopRecording();

  GstElement* bin_ = nullptr;
  GstElement* headOut_ = nullptr;  // the converter the tail links on
  GstElement* volume_ = nullptr;
  GstElement* panorama_ = nullptr;
  // The recording branch runs in PLAYING on its own, outside the pipeline's
  // states: it writes each buffer as the real-time sink lets it through.
  GstElement* fileQueue_ = nullptr;
  GstElement* encoder_ = nullptr;
  GstElement* fileSink_ = nullptr;
  std::vector<GstElement*> fileBranch_;  // from the queue to the file, in order
  struct FileEnd;
  std::shared_ptr<FileEnd> fileEnd_;
  bool recording_ = false;
};

}  // namespace htonal

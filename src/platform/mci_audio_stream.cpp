#include "platform/mci_audio_stream.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "platform/mci.h"

namespace htonal {
namespace {

// Bounds on the only waits of the UI thread: a broken file must not hang it.
constexpr GstClockTime kPrerollTimeout = 5 * GST_SECOND;
constexpr GstClockTime kSeekTimeout = 2 * GST_SECOND;
// playbin's GstPlayFlags live in its plugin, not in a header: audio only, and
// no soft volume, which our output bin does on the samples instead.
constexpr guint kPlayFlagAudio = 1u << 1;
constexpr int64_t kFullVolume = 1000;

bool InitGstreamer() {
  static const bool ready = gst_init_check(nullptr, nullptr, nullptr);
  return ready;
}

// The small General MIDI font: the large one costs four times the memory.
const char* SoundFont() {
  static const std::string path = [] {
    constexpr std::array<const char*, 2> kCandidates = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                                                        "/usr/share/sounds/sf2/default-GM.sf2"};
    for (const char* p : kCandidates) {
      struct stat st {};
      if (::stat(p, &st) == 0 && S_ISREG(st.st_mode)) return std::string(p);
    }
    return std::string();
  }();
  return path.empty() ? nullptr : path.c_str();
}

void SetUpElement(GstElement*, GstElement* element, gpointer) {
  GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory || !SoundFont()) return;
  if (g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "fluiddec") == 0) {
    g_object_set(element, "soundfont", SoundFont(), nullptr);
  }
}

int64_t ToMs(gint64 ns) { return ns / static_cast<gint64>(GST_MSECOND); }

GstElement* MakePlaybin(const std::string& diskPath, GstElement* sinkBin) {
  gchar* uri = gst_filename_to_uri(diskPath.c_str(), nullptr);
  GstElement* playbin = uri ? gst_element_factory_make("playbin", nullptr) : nullptr;
  if (playbin) {
    gst_object_ref_sink(playbin);
    g_object_set(playbin, "uri", uri, "flags", kPlayFlagAudio, "audio-sink", sinkBin, nullptr);
    g_signal_connect(playbin, "element-setup", G_CALLBACK(SetUpElement), nullptr);
  }
  g_free(uri);
  return playbin;
}

}  // namespace

std::unique_ptr<AudioStream> AudioStream::Open(const std::string& diskPath, const AudioOutput& output,
                                               uint32_t& error) {
  error = kMciErrCannotLoadDriver;
  if (!InitGstreamer()) return nullptr;
  std::unique_ptr<OutputBin> bin = OutputBin::Create(output);
  GstElement* playbin = bin ? MakePlaybin(diskPath, bin->Bin()) : nullptr;
  if (!playbin) return nullptr;
  std::unique_ptr<AudioStream> stream(new AudioStream(playbin, std::move(bin)));
  error = stream->Preroll();
  if (error != 0) return nullptr;
  return stream;
}

AudioStream::AudioStream(GstElement* playbin, std::unique_ptr<OutputBin> output)
    : playbin_(playbin), output_(std::move(output)) {}

AudioStream::~AudioStream() {
  gst_element_set_state(playbin_, GST_STATE_NULL);
  output_->Finish();
  gst_object_unref(playbin_);
}

uint32_t AudioStream::Preroll() {
  GstStateChangeReturn r = gst_element_set_state(playbin_, GST_STATE_PAUSED);
  if (r == GST_STATE_CHANGE_ASYNC) r = gst_element_get_state(playbin_, nullptr, nullptr, kPrerollTimeout);
  ReadBus();
  if (r == GST_STATE_CHANGE_FAILURE || r == GST_STATE_CHANGE_ASYNC || failed_) return kMciErrInvalidFile;
  // Random bytes can pass for MPEG audio and preroll on nothing but EOS.
  return LengthMs() > 0 ? 0 : kMciErrInvalidFile;
}

void AudioStream::ReadBus() {
  GstBus* bus = gst_element_get_bus(playbin_);
  while (GstMessage* message = gst_bus_pop(bus)) {
    HandleMessage(message);
    gst_message_unref(message);
  }
  gst_object_unref(bus);
}

void AudioStream::HandleMessage(GstMessage* message) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
      atEnd_ = true;
      state_ = State::kStopped;
      break;
    case GST_MESSAGE_ERROR:
      failed_ = true;
      state_ = State::kStopped;
      break;
    case GST_MESSAGE_CLOCK_LOST:
      // The clock's provider went away; a new one is chosen on the way to PLAYING.
      if (state_ == State::kPlaying) {
        gst_element_set_state(playbin_, GST_STATE_PAUSED);
        gst_element_set_state(playbin_, GST_STATE_PLAYING);
      }
      break;
    default:
      break;
  }
}

int64_t AudioStream::LengthMs() {
  gint64 ns = 0;
  if (!failed_ && gst_element_query_duration(playbin_, GST_FORMAT_TIME, &ns) && ns > 0) lengthMs_ = ToMs(ns);
  return lengthMs_;
}

int64_t AudioStream::PositionMs() {
  if (atEnd_) return LengthMs();
  if (heldMs_) return *heldMs_;
  gint64 ns = 0;
  if (!failed_ && gst_element_query_position(playbin_, GST_FORMAT_TIME, &ns) && ns >= 0) {
    lastPositionMs_ = std::clamp<int64_t>(ToMs(ns), 0, LengthMs());
  }
  return lastPositionMs_;
}

std::string_view AudioStream::Mode() {
  switch (state_) {
    case State::kPlaying: return "playing";
    case State::kPaused: return "paused";
    case State::kStopped: break;
  }
  return "stopped";
}

uint32_t AudioStream::Play() {
  if (failed_) return kMciErrHardware;
  if (atEnd_) return 0;  // MCI plays nothing from the end and stays there
  if (gst_element_set_state(playbin_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return kMciErrHardware;
  state_ = State::kPlaying;
  heldMs_.reset();
  return 0;
}

uint32_t AudioStream::Pause() {
  if (state_ != State::kPlaying) return 0;
  gst_element_set_state(playbin_, GST_STATE_PAUSED);
  state_ = State::kPaused;
  return 0;
}

uint32_t AudioStream::Seek(int64_t targetMs) {
  if (targetMs > LengthMs()) return kMciErrOutOfRange;
  failed_ = !FlushTo(targetMs);
  state_ = State::kStopped;
  heldMs_ = targetMs;
  lastPositionMs_ = targetMs;
  return failed_ ? kMciErrHardware : 0;
}

bool AudioStream::FlushTo(int64_t ms) {
  gst_element_set_state(playbin_, GST_STATE_PAUSED);
  auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
  if (!gst_element_seek_simple(playbin_, GST_FORMAT_TIME, flags, ms * GST_MSECOND)) return false;
  GstStateChangeReturn r = gst_element_get_state(playbin_, nullptr, nullptr, kSeekTimeout);
  // An EOS from before the flush no longer holds.
  ReadBus();
  atEnd_ = false;
  return r != GST_STATE_CHANGE_FAILURE;
}

uint32_t AudioStream::SeekToEnd() { return Seek(LengthMs()); }

void AudioStream::SetVolume(int64_t volume) {
  volume_ = volume;
  ApplySound();
}

void AudioStream::SetSoundOn(bool on) {
  soundOn_ = on;
  ApplySound();
}

void AudioStream::SetChannel(MciChannels which, bool on) {
  if (which.left) channels_.left = on;
  if (which.right) channels_.right = on;
  ApplySound();
}

void AudioStream::ApplySound() {
  output_->SetSound(static_cast<double>(volume_) / kFullVolume, !soundOn_, channels_);
  // The buffer waiting in the paused sink went through the old settings: decode
  // it again so that playback starts with the new ones.
  if (state_ != State::kPlaying && !atEnd_ && !failed_) FlushTo(PositionMs());
}

}  // namespace htonal

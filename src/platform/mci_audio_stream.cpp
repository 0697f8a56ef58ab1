#include "platform/mci_audio_stream.h"

#include <gst/audio/gstaudiodecoder.h>
#include <gst/gst.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "platform/mci.h"
#include "platform/mci_output_bin.h"

namespace htonal {
namespace {

using std::chrono::milliseconds;

// The pipeline's own waits for a state change.
constexpr GstClockTime kPrerollTimeout = 5 * GST_SECOND;
constexpr GstClockTime kSeekTimeout = 2 * GST_SECOND;
// The caller's waits, a little longer than the pipeline's: beyond them the
// pipeline is taken to be stuck and is given up.
constexpr milliseconds kPrerollDeadline{6000};
constexpr milliseconds kSeekDeadline{3000};
constexpr milliseconds kCallDeadline{2000};
constexpr milliseconds kCloseDeadline{2000};
// playbin's GstPlayFlags live in its plugin, not in a header: audio only, and
// no soft volume, which our output bin does on the samples instead.
constexpr guint kPlayFlagAudio = 1u << 1;
// decodebin's GstAutoplugSelectResult, also private to its plugin.
constexpr int kAutoplugTry = 0;
constexpr int kAutoplugSkip = 2;
constexpr int64_t kFullVolume = 1000;
// Decoders hand on their sound in pieces of at least this length instead of a
// frame at a time (26 ms of MP3): every piece wakes the streaming threads and
// the real-time output once, and each wake-up costs far more than decoding a
// frame (a 60 s MP3 decodes in 0.04 s of CPU, but took 0.6 s played in real
// time a frame at a time). The sound controls act on a piece as the output
// takes it, so a change reaches the output within a piece of being made.
constexpr gint64 kDecodedChunk = 100 * GST_MSECOND;

// libav's MP3 decoders and mpg123's share a rank, and decodebin breaks the tie
// by name, so libav's won. Its plugin maps libavcodec with every codec the
// system has (about 38 MB more resident memory, and the start pays for its
// relocations), where mpg123's decodes MP3 alone as well: mpg123 wins the tie.
void PreferMpg123ForMp3() {
  GstPluginFeature* mpg123 = gst_registry_lookup_feature(gst_registry_get(), "mpg123audiodec");
  if (!mpg123) return;
  guint libavRank = 0;
  for (const char* name : {"avdec_mp3", "avdec_mp3float"}) {
    if (GstPluginFeature* libav = gst_registry_lookup_feature(gst_registry_get(), name)) {
      libavRank = std::max(libavRank, gst_plugin_feature_get_rank(libav));
      gst_object_unref(libav);
    }
  }
  if (gst_plugin_feature_get_rank(mpg123) <= libavRank) gst_plugin_feature_set_rank(mpg123, libavRank + 1);
  gst_object_unref(mpg123);
}

bool InitGstreamer() {
  static const bool ready = [] {
    if (!gst_init_check(nullptr, nullptr, nullptr)) return false;
    PreferMpg123ForMp3();
    return true;
  }();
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

std::string_view FactoryName(GstElement* element) {
  GstElementFactory* factory = gst_element_get_factory(element);
  return factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : "";
}

// The device only plays sound, so nothing that decodes or shows pictures or
// text is ever built: a video sink alone can crash a process without a display.
int SkipPicturesAndText(GstElement*, GstPad*, GstCaps*, GstElementFactory* factory, gpointer) {
  constexpr GstElementFactoryListType kNotSound = GST_ELEMENT_FACTORY_TYPE_MEDIA_VIDEO |
                                                 GST_ELEMENT_FACTORY_TYPE_MEDIA_IMAGE |
                                                 GST_ELEMENT_FACTORY_TYPE_MEDIA_SUBTITLE;
  return gst_element_factory_list_is_type(factory, kNotSound) ? kAutoplugSkip : kAutoplugTry;
}

void SetUpElement(GstElement*, GstElement* element, gpointer) {
  std::string_view name = FactoryName(element);
  if (name == "uridecodebin") {
    // Only sound streams come out; a text or picture stream is left unplugged.
    GstCaps* sound = gst_caps_from_string("audio/x-raw(ANY)");
    g_object_set(element, "caps", sound, nullptr);
    gst_caps_unref(sound);
  } else if (name == "decodebin") {
    // playbin's own handler runs first; ours sees only what it would try.
    g_signal_connect(element, "autoplug-select", G_CALLBACK(SkipPicturesAndText), nullptr);
  } else if (name == "fluiddec" && SoundFont()) {
    g_object_set(element, "soundfont", SoundFont(), nullptr);
  } else if (GST_IS_AUDIO_DECODER(element)) {
    g_object_set(element, "min-latency", kDecodedChunk, nullptr);
  }
}

int64_t ToMs(gint64 ns) { return ns / static_cast<gint64>(GST_MSECOND); }

GstElement* MakePlaybin(const std::string& diskPath, GstElement* sinkBin) {
  gchar* uri = gst_filename_to_uri(diskPath.c_str(), nullptr);
  GstElement* playbin = uri ? gst_element_factory_make("playbin", nullptr) : nullptr;
  if (playbin) {
    gst_object_ref_sink(playbin);
    // Given picture and text sinks of its own, playbin never creates the
    // installed ones while it weighs a video decoder.
    g_object_set(playbin, "uri", uri, "flags", kPlayFlagAudio, "audio-sink", sinkBin, "video-sink",
                 gst_element_factory_make("fakesink", "no-video"), "text-sink",
                 gst_element_factory_make("fakesink", "no-text"), nullptr);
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
    : playbin_(playbin), bus_(gst_element_get_bus(playbin)), output_(std::move(output)) {}

AudioStream::~AudioStream() {
  // The recording is closed once the pipeline has stopped, so that its header
  // counts every sample written.
  thread_.Finish(
      [playbin = playbin_, bus = bus_, output = std::move(output_)] {
        gst_element_set_state(playbin, GST_STATE_NULL);
        output->Finish();
        gst_object_unref(bus);
        gst_object_unref(playbin);
      },
      kCloseDeadline);
}

template <typename T, typename F>
std::optional<T> AudioStream::Call(F task, milliseconds deadline) {
  std::optional<T> result = thread_.Get<T>(std::move(task), deadline);
  if (!result) {
    failed_ = true;
    state_ = State::kStopped;
  }
  return result;
}

uint32_t AudioStream::Preroll() {
  std::optional<GstStateChangeReturn> r = Call<GstStateChangeReturn>(
      [playbin = playbin_] {
        GstStateChangeReturn r = gst_element_set_state(playbin, GST_STATE_PAUSED);
        return r == GST_STATE_CHANGE_ASYNC ? gst_element_get_state(playbin, nullptr, nullptr, kPrerollTimeout) : r;
      },
      kPrerollDeadline);
  ReadBus();
  if (!r || *r == GST_STATE_CHANGE_FAILURE || *r == GST_STATE_CHANGE_ASYNC || failed_) return kMciErrInvalidFile;
  // Random bytes can pass for MPEG audio and preroll on nothing but EOS.
  return LengthMs() > 0 ? 0 : kMciErrInvalidFile;
}

void AudioStream::ReadBus() {
  while (GstMessage* message = gst_bus_pop(bus_)) {
    HandleMessage(message);
    gst_message_unref(message);
  }
}

void AudioStream::HandleMessage(GstMessage* message) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
      atEnd_ = true;
      state_ = State::kStopped;
      break;
    case GST_MESSAGE_DURATION_CHANGED:
      lengthChanged_ = true;
      break;
    case GST_MESSAGE_ERROR:
      failed_ = true;
      state_ = State::kStopped;
      break;
    case GST_MESSAGE_CLOCK_LOST:
      // The clock's provider went away; a new one is chosen on the way to PLAYING.
      if (state_ == State::kPlaying && !failed_) {
        Call<bool>(
            [playbin = playbin_] {
              gst_element_set_state(playbin, GST_STATE_PAUSED);
              return gst_element_set_state(playbin, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
            },
            kCallDeadline);
      }
      break;
    default:
      break;
  }
}

int64_t AudioStream::LengthMs() {
  if (failed_) return lengthMs_;
  std::optional<gint64> ns = Call<gint64>(
      [playbin = playbin_] {
        gint64 ns = 0;
        return gst_element_query_duration(playbin, GST_FORMAT_TIME, &ns) ? ns : gint64{0};
      },
      kCallDeadline);
  if (ns && *ns > 0) {
    lengthMs_ = ToMs(*ns);
    lengthChanged_ = false;
  }
  return lengthMs_;
}

int64_t AudioStream::PositionMs() {
  if (atEnd_) return LengthMs();
  if (heldMs_) return *heldMs_;
  if (failed_) return lastPositionMs_;
  std::optional<gint64> ns = Call<gint64>(
      [playbin = playbin_] {
        gint64 ns = -1;
        return gst_element_query_position(playbin, GST_FORMAT_TIME, &ns) ? ns : gint64{-1};
      },
      kCallDeadline);
  if (!ns || *ns < 0) return lastPositionMs_;
  // A duration query travels up the whole pipeline and costs twice a position
  // query, so the length is asked again only when it may have changed: when
  // the position passes it, or when the pipeline says so.
  int64_t ms = std::max<int64_t>(ToMs(*ns), 0);
  if (ms > lengthMs_ || lengthChanged_) ms = std::min(ms, LengthMs());
  lastPositionMs_ = ms;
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
  std::optional<bool> started = Call<bool>(
      [playbin = playbin_] { return gst_element_set_state(playbin, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE; },
      kCallDeadline);
  if (!started.value_or(false)) return kMciErrHardware;
  state_ = State::kPlaying;
  heldMs_.reset();
  return 0;
}

uint32_t AudioStream::Pause() {
  if (state_ != State::kPlaying) return 0;
  std::optional<bool> paused = Call<bool>(
      [playbin = playbin_] { return gst_element_set_state(playbin, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE; },
      kCallDeadline);
  if (!paused) return kMciErrHardware;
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
  std::optional<bool> landed = Call<bool>(
      [playbin = playbin_, ms] {
        gst_element_set_state(playbin, GST_STATE_PAUSED);
        auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
        if (!gst_element_seek_simple(playbin, GST_FORMAT_TIME, flags, ms * GST_MSECOND)) return false;
        return gst_element_get_state(playbin, nullptr, nullptr, kSeekTimeout) != GST_STATE_CHANGE_FAILURE;
      },
      kSeekDeadline);
  // An EOS from before the flush no longer holds.
  ReadBus();
  atEnd_ = false;
  return landed.value_or(false);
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
  Call<bool>(
      [output = output_, factor = static_cast<double>(volume_) / kFullVolume, mute = !soundOn_, channels = channels_] {
        output->SetSound(factor, mute, channels);
        return true;
      },
      kCallDeadline);
  // The buffer waiting in the paused sink went through the old settings: decode
  // it again so that playback starts with the new ones.
  if (state_ != State::kPlaying && !atEnd_ && !failed_) FlushTo(PositionMs());
}

}  // namespace htonal

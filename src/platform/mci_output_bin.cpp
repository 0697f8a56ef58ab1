#include "platform/mci_output_bin.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace htonal {
namespace {

constexpr auto kFinishTimeout = std::chrono::seconds(2);

// Creates an element inside the bin; nullptr when its plugin is missing.
GstElement* AddElement(GstElement* bin, const char* factory) {
  GstElement* e = gst_element_factory_make(factory, nullptr);
  if (e) gst_bin_add(GST_BIN(bin), e);
  return e;
}

GstElement* RealTimeNullSink(GstElement* bin) {
  GstElement* sink = AddElement(bin, "fakesink");
  if (sink) g_object_set(sink, "sync", TRUE, nullptr);
  return sink;
}

// The recording must run on across seeks and past the stream's end: a flush
// would make filesink truncate the file, and wavenc rewrites the header on EOS.
GstPadProbeReturn KeepRecording(GstPad*, GstPadProbeInfo* info, gpointer) {
  switch (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info))) {
    case GST_EVENT_FLUSH_START:
    case GST_EVENT_FLUSH_STOP:
    case GST_EVENT_EOS:
      return GST_PAD_PROBE_DROP;
    default:
      return GST_PAD_PROBE_OK;
  }
}

}  // namespace

// Set by the streaming thread when the recording's EOS reaches the file.
struct OutputBin::FileEnd {
  std::mutex mutex;
  std::condition_variable reached;
  bool eos = false;

  static GstPadProbeReturn Note(GstPad*, GstPadProbeInfo* info, gpointer data) {
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
      auto& end = **static_cast<std::shared_ptr<FileEnd>*>(data);
      std::lock_guard lock(end.mutex);
      end.eos = true;
      end.reached.notify_all();
    }
    return GST_PAD_PROBE_OK;
  }
  static void Release(gpointer data) { delete static_cast<std::shared_ptr<FileEnd>*>(data); }
};

std::unique_ptr<OutputBin> OutputBin::Create(const AudioOutput& output) {
  std::unique_ptr<OutputBin> out(new OutputBin);
  out->bin_ = gst_bin_new("htonal-output");
  gst_object_ref_sink(out->bin_);
  bool built = out->BuildHead();
  if (built) {
    switch (output.kind) {
      case AudioOutput::Kind::kDesktop: built = out->BuildDesktopTail(); break;
      case AudioOutput::Kind::kNull: built = out->BuildNullTail(); break;
      case AudioOutput::Kind::kWav: built = out->BuildWavTail(output.wavPath); break;
    }
  }
  return built ? std::move(out) : nullptr;
}

OutputBin::~OutputBin() {
  Finish();
  gst_object_unref(bin_);
}

bool OutputBin::BuildHead() {
  headOut_ = AddElement(bin_, "audioconvert");
  if (!headOut_) return false;
  GstPad* target = gst_element_get_static_pad(headOut_, "sink");
  gst_element_add_pad(bin_, gst_ghost_pad_new("sink", target));
  gst_object_unref(target);
  return true;
}

GstElement* OutputBin::AddSoundControls(GstElement* from) {
  volume_ = AddElement(bin_, "volume");
  panorama_ = AddElement(bin_, "audiopanorama");
  GstElement* convertOut = AddElement(bin_, "audioconvert");
  if (!volume_ || !panorama_ || !convertOut) return nullptr;
  // "simple" only lowers the other side; the default method mixes it in.
  gst_util_set_object_arg(G_OBJECT(panorama_), "method", "simple");
  return gst_element_link_many(from, volume_, panorama_, convertOut, nullptr) ? convertOut : nullptr;
}

bool OutputBin::BuildDesktopTail() {
  GstElement* controlled = AddSoundControls(headOut_);
  GstElement* resample = AddElement(bin_, "audioresample");
  GstElement* sink = AddElement(bin_, "autoaudiosink");
  return controlled && resample && sink && gst_element_link_many(controlled, resample, sink, nullptr);
}

bool OutputBin::BuildNullTail() {
  GstElement* controlled = AddSoundControls(headOut_);
  GstElement* sink = RealTimeNullSink(bin_);
  return controlled && sink && gst_element_link(controlled, sink);
}

// The tee hands each piece to the real-time sink first and to the recording
// once that sink has let it through, so the sound controls sit in the
// recording's branch: there a change reaches the piece after the one being
// heard, where before the sink it would miss the piece already waiting there.
bool OutputBin::BuildWavTail(const std::string& path) {
  GstElement* tee = AddElement(bin_, "tee");
  GstElement* clockSink = RealTimeNullSink(bin_);
  fileQueue_ = AddElement(bin_, "queue");
  if (!tee || !clockSink || !fileQueue_) return false;
  GstElement* controlled = AddSoundControls(fileQueue_);
  GstElement* format = AddElement(bin_, "capsfilter");
  encoder_ = AddElement(bin_, "wavenc");
  fileSink_ = AddElement(bin_, "filesink");
  if (!controlled || !format || !encoder_ || !fileSink_) return false;
  fileBranch_ = {fileQueue_, volume_, panorama_, controlled, format, encoder_, fileSink_};
  GstCaps* s16 = gst_caps_from_string("audio/x-raw,format=S16LE");
  g_object_set(format, "caps", s16, nullptr);
  gst_caps_unref(s16);
  // The real-time sink paces the tee, so the queue never holds more than a buffer.
  g_object_set(fileQueue_, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time", guint64{0}, nullptr);
  g_object_set(fileSink_, "location", path.c_str(), "async", FALSE, nullptr);
  // Each buffer reaches the file as it is heard. filesink's own 64 KB buffer
  // would hold back two seconds of an 8 kHz song, and the end of any song
  // until it is closed: a song played to its end and left open (as the
  // player leaves it) would be missing from the recording.
  gst_util_set_object_arg(G_OBJECT(fileSink_), "buffer-mode", "unbuffered");
  // Not a sink to the bin: no preroll, EOS or position of the pipeline waits on it.
  GST_OBJECT_FLAG_UNSET(fileSink_, GST_ELEMENT_FLAG_SINK);
  if (!gst_element_link_many(headOut_, tee, clockSink, nullptr)) return false;
  if (!gst_element_link(tee, fileQueue_) || !gst_element_link_many(controlled, format, encoder_, fileSink_, nullptr))
    return false;
  AddFileProbes();
  return StartRecording();
}

void OutputBin::AddFileProbes() {
  GstPad* queueIn = gst_element_get_static_pad(fileQueue_, "sink");
  GstPad* teeOut = gst_pad_get_peer(queueIn);
  gst_pad_add_probe(teeOut, GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                    KeepRecording, nullptr, nullptr);
  gst_object_unref(teeOut);
  gst_object_unref(queueIn);
  fileEnd_ = std::make_shared<FileEnd>();
  GstPad* fileIn = gst_element_get_static_pad(fileSink_, "sink");
  gst_pad_add_probe(fileIn, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, FileEnd::Note,
                    new std::shared_ptr<FileEnd>(fileEnd_), FileEnd::Release);
  gst_object_unref(fileIn);
}

bool OutputBin::StartRecording() {
  bool started = true;
  // From the file back, so that no element passes data to one not yet started.
  for (auto e = fileBranch_.rbegin(); e != fileBranch_.rend(); ++e) {
    gst_element_set_locked_state(*e, TRUE);
    started = started && gst_element_set_state(*e, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
  }
  if (!started) StopRecording();
  recording_ = started;
  return started;
}

void OutputBin::StopRecording() {
  for (GstElement* e : fileBranch_) gst_element_set_state(e, GST_STATE_NULL);
}

void OutputBin::SetSound(double factor, bool mute, MciChannels channels) {
  bool silent = mute || (!channels.left && !channels.right);
  double pan = channels.left == channels.right ? 0.0 : (channels.left ? -1.0 : 1.0);
  g_object_set(volume_, "volume", factor, "mute", silent ? TRUE : FALSE, nullptr);
  g_object_set(panorama_, "panorama", static_cast<gfloat>(pan), nullptr);
}

void OutputBin::Finish() {
  if (!recording_) return;
  recording_ = false;
  GstPad* queueIn = gst_element_get_static_pad(fileQueue_, "sink");
  gint64 written = 0;
  if (!gst_element_query_position(fileSink_, GST_FORMAT_BYTES, &written) || written == 0) {
    // wavenc begins the data chunk, which EOS then sizes, at its first buffer:
    // an empty one makes a recording of nothing a valid, empty WAV.
    gst_pad_chain(queueIn, gst_buffer_new());
  }
  gst_pad_send_event(queueIn, gst_event_new_eos());
  gst_object_unref(queueIn);
  {
    std::unique_lock lock(fileEnd_->mutex);
    fileEnd_->reached.wait_for(lock, kFinishTimeout, [this] { return fileEnd_->eos; });
  }
  StopRecording();
}

}  // namespace htonal

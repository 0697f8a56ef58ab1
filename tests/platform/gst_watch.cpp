/*
 * Records what GStreamer does in the process through a tracer whose hooks feed one watch shared by
 * the process. Get() builds that watch once through a function-local static. Its constructor
 * initialises GStreamer, registers a bare tracer type, and hooks element creation, pad pushes and
 * element queries. Each static hook fetches the watch through Get() and appends under mutex_,
 * since hooks can fire on streaming threads. The readers copy their vector under the same lock,
 * and Clear() empties all three between cases.
 */
#include "platform/gst_watch.h"

#include <algorithm>

namespace htonal::test {
namespace {

// These structs only wrap the GStreamer parent structs, so their sizes are the instance and class
// sizes the type registration needs.
struct Tracer {
  GstTracer parent;
};
struct TracerClass {
  GstTracerClass parent;
};

// True when the pad's peer belongs to an element flagged as a sink. The peer and its parent
// element each come back with a reference, which is dropped before returning. A pad with no peer
// never counts.
bool IsSink(GstPad* pad) {
  GstPad* peer = gst_pad_get_peer(pad);
  if (!peer) return false;
  GstElement* element = gst_pad_get_parent_element(peer);
  bool sink = element && GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SINK);
  if (element) gst_object_unref(element);
  gst_object_unref(peer);
  return sink;
}

}  // namespace

GstWatch& GstWatch::Get() {
  static GstWatch watch;
  return watch;
}

GstWatch::GstWatch() {
  gst_init(nullptr, nullptr);
  // The static makes the registration run once, even if the constructor were reached again.
  static GType type = g_type_register_static_simple(GST_TYPE_TRACER, "HtonalTestGstWatch", sizeof(TracerClass),
                                                    nullptr, sizeof(Tracer), nullptr, GTypeFlags(0));
  GstTracer* tracer = GST_TRACER(g_object_new(type, nullptr));
  gst_tracing_register_hook(tracer, "element-new", G_CALLBACK(OnElementNew));
  gst_tracing_register_hook(tracer, "pad-push-pre", G_CALLBACK(OnPadPush));
  gst_tracing_register_hook(tracer, "element-query-pre", G_CALLBACK(OnElementQuery));
}

void GstWatch::Clear() {
  std::lock_guard lock(mutex_);
  elements_.clear();
  sinkBuffers_.clear();
  queries_.clear();
}

std::vector<std::string> GstWatch::Elements() {
  std::lock_guard lock(mutex_);
  return elements_;
}

std::vector<GstClockTime> GstWatch::SinkBufferDurations() {
  std::lock_guard lock(mutex_);
  return sinkBuffers_;
}

std::size_t GstWatch::Queries(GstQueryType type) {
  std::lock_guard lock(mutex_);
  return std::count(queries_.begin(), queries_.end(), type);
}

// Elements with no factory are skipped; the entry joins the factory name and its klass metadata.
void GstWatch::OnElementNew(GObject*, GstClockTime, GstElement* element) {
  GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory) return;
  std::string entry = std::string(GST_OBJECT_NAME(factory)) + " (" +
                      gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) + ")";
  GstWatch& watch = Get();
  std::lock_guard lock(watch.mutex_);
  watch.elements_.push_back(entry);
}

void GstWatch::OnPadPush(GObject*, GstClockTime, GstPad* pad, GstBuffer* buffer) {
  // Only pushes that land in a sink are recorded, so buffers moving between inner elements are
  // left out.
  if (!IsSink(pad)) return;
  GstWatch& watch = Get();
  std::lock_guard lock(watch.mutex_);
  watch.sinkBuffers_.push_back(GST_BUFFER_DURATION(buffer));
}

void GstWatch::OnElementQuery(GObject*, GstClockTime, GstElement*, GstQuery* query) {
  GstWatch& watch = Get();
  std::lock_guard lock(watch.mutex_);
  watch.queries_.push_back(GST_QUERY_TYPE(query));
}

}  // namespace htonal::test

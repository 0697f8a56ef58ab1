// What GStreamer does in this process, seen through tracer hooks: the
// elements it creates, the buffers pushed into sinks and the queries asked of
// elements. One watch for the whole process; Clear() between cases.
#pragma once

#include <gst/gst.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace htonal::test {

class GstWatch {
 public:
  static GstWatch& Get();
  void Clear();
  // "factory (class)" of each element created, e.g. "wavenc (Codec/Muxer/Audio)".
  std::vector<std::string> Elements();
  // The duration of each buffer pushed into an element flagged as a sink.
  std::vector<GstClockTime> SinkBufferDurations();
  // How many queries of a type elements were asked, the bins' own forwarding included.
  std::size_t Queries(GstQueryType type);

 private:
  GstWatch();
  static void OnElementNew(GObject*, GstClockTime, GstElement* element);
  static void OnPadPush(GObject*, GstClockTime, GstPad* pad, GstBuffer* buffer);
  static void OnElementQuery(GObject*, GstClockTime, GstElement*, GstQuery* query);

  std::mutex mutex_;
  std::vector<std::string> elements_;
  std::vector<GstClockTime> sinkBuffers_;
  std::vector<GstQueryType> queries_;
};

}  // namespace htonal::test

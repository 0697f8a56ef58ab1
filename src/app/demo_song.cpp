/*
 * Builds a format-0 MIDI file that plays along with a lyric. MakeDemoSong walks the lines from 2
 * on and, for each line, adds a piano triad, two bass notes and one flute note per character to a
 * Track. Track keeps its events unordered until Bytes sorts them and writes each one after its
 * variable-length delta time.
 */
#include "app/demo_song.h"

#include <algorithm>
#include <vector>

namespace htonal {
namespace {

struct Event {
  int32_t time;
  int order;  // note-offs before note-ons at the same time
  std::string bytes;
};

class Track {
 public:
  void Program(int channel, int program) {
    // A program change at tick 0 with rank 0 comes before any note that starts there.
    events_.push_back({0, 0, {static_cast<char>(0xC0 | channel), static_cast<char>(program)}});
  }
  void Note(int channel, int pitch, int velocity, int32_t start, int32_t end) {
    if (end <= start) return;
    events_.push_back({start, 1, {static_cast<char>(0x90 | channel), static_cast<char>(pitch), static_cast<char>(velocity)}});
    events_.push_back({end, 0, {static_cast<char>(0x80 | channel), static_cast<char>(pitch), 0}});
  }
  std::string Bytes(int32_t endTime) {
    // stable_sort keeps events with equal keys in insertion order, so the program changes stay in
    // channel order.
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
      return a.time != b.time ? a.time < b.time : a.order < b.order;
    });
    std::string out = "\xFF\x51\x03\x07\xA1\x20";  // 500000 us a quarter: with 500 ticks, 1 tick = 1 ms
    out.insert(0, 1, '\0');
    int32_t now = 0;
    for (const Event& e : events_) {
      Delta(out, e.time - now);
      out += e.bytes;
      now = e.time;
    }
    Delta(out, std::max(0, endTime - now));
    out += std::string("\xFF\x2F\x00", 3);
    return out;
  }

 private:
  // This is a MIDI variable-length number: seven bits a byte, most significant first, with the top
  // bit set on every byte but the last. For example, 200 ticks become 0x81 0x48.
  static void Delta(std::string& out, int32_t ticks) {
    char buf[5];
    int n = 0;
    uint32_t v = static_cast<uint32_t>(ticks);
    buf[n++] = static_cast<char>(v & 0x7F);
    while ((v >>= 7) != 0) buf[n++] = static_cast<char>(0x80 | (v & 0x7F));
    while (n > 0) out += buf[--n];
  }
  std::vector<Event> events_;
};

std::string BigEndian(uint32_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// C major pentatonic from G4 upward; each line's melody walks a contour.
constexpr int kScale[] = {67, 69, 72, 74, 76, 79, 81, 84};
constexpr int kContour[] = {2, 3, 4, 3, 2, 1, 2, 4, 5, 4, 3, 2, 3, 1, 0, 2};
// I - vi - IV - V, one chord per line.
constexpr int kChordRoots[] = {48, 45, 41, 43};
constexpr int kChordThirds[] = {4, 3, 4, 4};

}  // namespace

std::string MakeDemoSong(const LyricDocument& lyric, int32_t lengthMs) {
  Track track;
  track.Program(0, 73);  // flute sings the melody
  track.Program(1, 0);   // piano chords
  track.Program(2, 32);  // acoustic bass
  int chord = 0;
  for (int32_t i = 2; i <= lyric.lastLine; ++i) {
    int32_t t0 = std::max(0, lyric.lines[i].startMs + lyric.offsetMs);
    int32_t t1 = i < lyric.lastLine ? lyric.lines[i + 1].startMs + lyric.offsetMs : lengthMs;
    t1 = std::min(t1, lengthMs);
    // Empty or reversed spans are skipped and do not advance the chord cycle.
    if (t1 <= t0) continue;
    int root = kChordRoots[chord % 4];
    for (int pitch : {root + 12, root + 12 + kChordThirds[chord % 4], root + 19}) {
      track.Note(1, pitch, 52, t0, t1 - 20);
    }
    track.Note(2, root - 12, 70, t0, t0 + (t1 - t0) / 2 - 20);
    track.Note(2, root - 5, 64, t0 + (t1 - t0) / 2, t1 - 20);
    ++chord;
    const UnitRecords& units = lyric.Text(i).units;
    // Each unit gets an equal share of the line, and each character gets one note over its units.
    // With t0 1000, t1 3000 and four units of two each, the notes run from 1000 to 1985 and from
    // 2000 to 2985.
    const double span = static_cast<double>(t1 - t0) / std::max<std::size_t>(units.size(), 1);
    int step = 0;
    for (std::size_t k = 0; k < units.size(); k += static_cast<std::size_t>(units[k].charUnits)) {
      int32_t start = t0 + static_cast<int32_t>(span * static_cast<double>(k));
      int32_t end = t0 + static_cast<int32_t>(span * static_cast<double>(k + units[k].charUnits)) - 15;
      int pitch = kScale[(kContour[(step + i) % 16] + (i % 3)) % 8];
      track.Note(0, pitch, 96, start, end);
      ++step;
    }
  }
  std::string body = track.Bytes(lengthMs);
  return "MThd" + BigEndian(6, 4) + BigEndian(0, 2) + BigEndian(1, 2) + BigEndian(500, 2) + "MTrk" +
         BigEndian(static_cast<uint32_t>(body.size()), 4) + body;
}

}  // namespace htonal

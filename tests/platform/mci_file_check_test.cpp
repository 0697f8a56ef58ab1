// What the audio device checks before GStreamer reads a file: the chunks of a
// MIDI file (built here byte by byte) and the kinds of file never opened.
#include "platform/mci_file_check.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/mci.h"
#include "test_support.h"

namespace htonal {
namespace {

// Most significant byte first, as MIDI stores its lengths: Be(480, 2) is 0x01 0xE0.
std::string Be(uint32_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

// Reverses the big-endian form to get RIFF's little-endian order: Le32(4) is 04 00 00 00.
std::string Le32(uint32_t v) {
  std::string be = Be(v, 4);
  return std::string(be.rbegin(), be.rend());
}

// A MIDI chunk: id, big-endian body length, body; the length always matches the body here, unlike
// in BrokenSong.
std::string Chunk(const std::string& id, const std::string& body) { return id + Be(uint32_t(body.size()), 4) + body; }

// Format 1 with the given tracks, 480 ticks a beat unless told.
std::string Header(int tracks, uint32_t division = 480) {
  // Three 16-bit fields, the six-byte body a header chunk needs.
  return Chunk("MThd", Be(1, 2) + Be(uint32_t(tracks), 2) + Be(division, 2));
}

// One note and the end of the track.
const std::string kTrack = std::string("\x00\x90\x3C\x64\x83\x60\x80\x3C\x00\x00\xFF\x2F\x00", 13);
// 14 bytes of header chunk, an 8-byte track header and the 13-byte track: 35 bytes.
const std::string kSong = Header(1) + Chunk("MTrk", kTrack);

// The 34-byte file that crashed the parser: its one track claims 0xFFFFFFFF bytes.
std::string BrokenSong(uint32_t trackLength = 0xFFFFFFFF) {
  // Only the first 12 of kTrack's 13 bytes follow, so a length of 12 just fits and 13 passes the
  // end by one; the whole is 14 + 8 + 12 = 34 bytes.
  return Header(1) + "MTrk" + Be(trackLength, 4) + kTrack.substr(0, 12);
}

// The RIFF length counts the RMID id and the chunks but not the 8-byte RIFF header itself.
std::string Rmid(const std::string& chunks) { return "RIFF" + Le32(uint32_t(4 + chunks.size())) + "RMID" + chunks; }
// Like Chunk but with RIFF's little-endian length and no padding byte.
std::string RiffChunk(const std::string& id, const std::string& body) { return id + Le32(uint32_t(body.size())) + body; }

TEST(MidiChunks, FitOnlyWhenEveryChunkLiesWithinTheFile) {
  // Guards the fixture: the default BrokenSong must be exactly the 34-byte file the comment above
  // describes.
  ASSERT_EQ(BrokenSong().size(), 34u);
  std::string song = kSong;
  struct Case {
    const char* name;
    std::string bytes;
    bool fits;
  } cases[] = {
      {"a song", song, true},
      {"two tracks and a chunk of another kind",
       Header(2) + Chunk("MTrk", kTrack) + Chunk("XFIH", "abc") + Chunk("MTrk", kTrack), true},
      {"a tail shorter than a chunk header", song + std::string(7, '\0'), true},
      {"a longer header chunk", Chunk("MThd", Be(0, 2) + Be(1, 2) + Be(96, 2) + "xx") + Chunk("MTrk", kTrack), true},
      {"wrapped in RIFF RMID", Rmid(RiffChunk("data", song)), true},
      {"RMID with another chunk before the song", Rmid(RiffChunk("LIST", "abcd") + RiffChunk("data", song)), true},
      {"a track of 0xFFFFFFFF bytes", BrokenSong(), false},
      {"a track whose length wraps with its header", BrokenSong(0xFFFFFFF8), false},
      {"a track one byte past the end", BrokenSong(13), false},
      {"a track just fitting", BrokenSong(12), true},
      {"a header chunk of 5 bytes", Chunk("MThd", Be(0, 2) + Be(1, 2) + "\x01") + Chunk("MTrk", kTrack), false},
      {"a header chunk past the end", "MThd" + Be(60, 4) + Be(0, 2) + Be(1, 2) + Be(96, 2), false},
      {"no time base", Header(1, 0) + Chunk("MTrk", kTrack), false},
      {"no track", Header(1) + Chunk("XFIH", "abc"), false},
      {"a chunk of another kind past the end", song + "XFIH" + Be(100, 4) + "abc", false},
      {"a track but no header", Chunk("MTrk", kTrack), false},
      {"nothing", "", false},
      {"a header cut short", song.substr(0, 10), false},
      {"a wave file", "RIFF" + Le32(4) + "WAVE", false},
      {"RMID holding the broken song", Rmid(RiffChunk("data", BrokenSong())), false},
      {"RMID whose data chunk passes the end", Rmid("data" + Le32(uint32_t(song.size() + 1)) + song), false},
      {"RMID whose RIFF length passes the end", "RIFF" + Le32(1000) + "RMID" + RiffChunk("data", song), false},
      {"RMID without a data chunk", Rmid(RiffChunk("LIST", song)), false},
  };
  // Tails under 8 bytes and larger header chunks are accepted; a header under 6 bytes, a zero time
  // base, no track, or any chunk running past the end is not, and inside RMID only the data chunk
  // is judged as MIDI.
  for (const Case& c : cases) EXPECT_EQ(MidiChunksFit(c.bytes), c.fits) << c.name;
}

TEST(SongFile, OnlyRegularFilesAndWholeMidiFilesReachGstreamer) {
  test::TempDir dir;
  std::string fifo = (dir.path() / "pipe.mp3").string();
  // A FIFO's name ends in .mp3 like a song, so only its file type tells it apart.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "folder.mp3");
  // A tag of 20 bytes ahead of the song, as an MP3 would carry it.
  std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x14", 10) + std::string(20, '\0');
  struct Case {
    std::string path;
    uint32_t code;
  } cases[] = {
      {dir.Write("song.mid", kSong), 0},
      {dir.Write("song.RMI", Rmid(RiffChunk("data", kSong))), 0},
      {dir.Write("broken.mid", BrokenSong()), kMciErrInvalidFile},
      {dir.Write("broken.mp3", BrokenSong()), kMciErrInvalidFile},
      {dir.Write("tagged.mp3", id3 + BrokenSong()), kMciErrInvalidFile},
      {dir.Write("broken.rmi.wav", Rmid(RiffChunk("data", BrokenSong()))), kMciErrInvalidFile},
      {dir.Write("text.MIDI", "not a song"), kMciErrInvalidFile},
      {dir.Write("empty.mid", ""), kMciErrInvalidFile},
      {dir.Write("other.mp3", "not a song either"), 0},  // not MIDI: GStreamer decides
      {dir.Write("empty.mp3", ""), 0},
      {fifo, kMciErrInvalidFile},
      {"/dev/null", kMciErrInvalidFile},
      {(dir.path() / "folder.mp3").string(), kMciErrFileNotFound},
      {(dir.path() / "missing.mid").string(), kMciErrFileNotFound},
  };
  // A code of 0 lets GStreamer open the file. MIDI is judged by content, so broken MIDI named
  // .mp3, behind an ID3 tag or in RMID named .wav is refused, while a non-MIDI .mp3 passes even
  // when empty.
  for (const Case& c : cases) EXPECT_EQ(CheckSongFile(c.path), c.code) << c.path;
}

}  // namespace
}  // namespace htonal

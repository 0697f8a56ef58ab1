#include "platform/mci_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "platform/gbk_text.h"
#include "platform/mci.h"

namespace htonal {
namespace {

constexpr std::size_t kChunkHeader = 8;  // four letters, then the length
constexpr std::size_t kMThdMinBytes = 6;
constexpr std::size_t kRiffHeader = 12;  // "RIFF", its length, the form type
constexpr std::size_t kId3Header = 10;
constexpr std::size_t kId3Footer = 10;
// GStreamer's MIDI parser holds the whole file in memory; no song comes near this.
constexpr off_t kMaxMidiBytes = 16 << 20;
constexpr std::array<std::string_view, 4> kMidiExtensions = {"mid", "midi", "rmi", "kar"};

uint32_t ReadBe(std::string_view b, std::size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

uint32_t ReadLe(std::string_view b, std::size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

bool SmfFits(std::string_view smf) {
  if (smf.size() < kChunkHeader + kMThdMinBytes || !smf.starts_with("MThd")) return false;
  uint32_t headerLength = ReadBe(smf, 4, 4);
  if (headerLength < kMThdMinBytes || headerLength > smf.size() - kChunkHeader) return false;
  // No ticks a beat: every time in the file would divide by zero.
  if (ReadBe(smf, kChunkHeader + 4, 2) == 0) return false;
  int tracks = 0;
  // A tail shorter than a chunk header is no chunk; the parser stops there too.
  for (std::size_t at = kChunkHeader + headerLength; smf.size() - at >= kChunkHeader;) {
    uint32_t length = ReadBe(smf, at + 4, 4);
    if (length > smf.size() - at - kChunkHeader) return false;
    if (smf.substr(at, 4) == "MTrk") ++tracks;
    at += kChunkHeader + length;
  }
  return tracks > 0;
}

bool IsRmid(std::string_view head) {
  return head.size() >= kRiffHeader && head.starts_with("RIFF") && head.substr(8, 4) == "RMID";
}

// The song inside a RIFF RMID file: its "data" chunk, found by walking the
// chunks as GStreamer does (without pad bytes), but never past the RIFF's end.
std::optional<std::string_view> RmidSong(std::string_view riff) {
  if (!IsRmid(riff)) return std::nullopt;
  uint32_t riffLength = ReadLe(riff, 4, 4);
  if (riffLength < kRiffHeader - kChunkHeader || riffLength > riff.size() - kChunkHeader) return std::nullopt;
  std::string_view body = riff.substr(0, kChunkHeader + riffLength);
  for (std::size_t at = kRiffHeader; body.size() - at >= kChunkHeader;) {
    uint32_t length = ReadLe(body, at + 4, 4);
    if (length > body.size() - at - kChunkHeader) return std::nullopt;
    if (body.substr(at, 4) == "data") return body.substr(at + kChunkHeader, length);
    at += kChunkHeader + length;
  }
  return std::nullopt;
}

bool HasMidiExtension(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = ToLowerAscii(std::string_view(path).substr(dot + 1));
  return std::find(kMidiExtensions.begin(), kMidiExtensions.end(), extension) != kMidiExtensions.end();
}

// Up to `count` bytes at `offset`; fewer at the end of the file.
std::string ReadAt(int fd, off_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t used = 0;
  while (used < count) {
    ssize_t n = ::pread(fd, bytes.data() + used, count - used, offset + static_cast<off_t>(used));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

// Where the sound begins: GStreamer looks behind an ID3 tag for the format.
off_t ContentStart(int fd) {
  std::string id3 = ReadAt(fd, 0, kId3Header);
  if (id3.size() < kId3Header || !id3.starts_with("ID3")) return 0;
  off_t size = 0;
  for (std::size_t i = 6; i < kId3Header; ++i) size = (size << 7) | (static_cast<unsigned char>(id3[i]) & 0x7F);
  bool footer = (static_cast<unsigned char>(id3[5]) & 0x10) != 0;
  return static_cast<off_t>(kId3Header) + size + (footer ? static_cast<off_t>(kId3Footer) : 0);
}

uint32_t CheckOpenFile(int fd, const std::string& diskPath) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return kMciErrInvalidFile;
  off_t start = std::min(ContentStart(fd), st.st_size);
  std::string head = ReadAt(fd, start, kRiffHeader);
  bool midi = head.starts_with("MThd") || IsRmid(head) || HasMidiExtension(diskPath);
  if (!midi) return 0;
  if (st.st_size - start > kMaxMidiBytes) return kMciErrInvalidFile;
  std::string song = ReadAt(fd, start, static_cast<std::size_t>(st.st_size - start));
  return MidiChunksFit(song) ? 0 : kMciErrInvalidFile;
}

}  // namespace

bool MidiChunksFit(std::string_view bytes) {
  if (bytes.starts_with("RIFF")) {
    std::optional<std::string_view> song = RmidSong(bytes);
    return song && SmfFits(*song);
  }
  return SmfFits(bytes);
}

uint32_t CheckSongFile(const std::string& diskPath) {
  struct stat st {};
  if (::stat(diskPath.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return kMciErrFileNotFound;
  if (!S_ISREG(st.st_mode)) return kMciErrInvalidFile;
  // Non-blocking, in case the name was swapped for a FIFO since the stat.
  int fd = ::open(diskPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return kMciErrInvalidFile;
  uint32_t code = CheckOpenFile(fd, diskPath);
  ::close(fd);
  return code;
}

}  // namespace htonal

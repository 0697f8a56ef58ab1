/*
 * Shared test helpers: generated sine-wave WAV bytes, a uniquely named temporary folder removed
 * with everything in it, and a scoped override of XDG_CONFIG_HOME.
 */
#include "test_support.h"

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <random>
#include <stdexcept>

namespace htonal::test {

namespace {
// Writes the low `bytes` bytes of v, least significant first: 16 with two bytes gives 0x10 then
// 0x00.
void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

// Example: 1000 ms with two frequencies gives 44100 frames and 176400 data bytes, so the RIFF size
// field is 176436.
std::string SineWav(int ms, const std::vector<double>& frequencies) {
  uint32_t channels = static_cast<uint32_t>(frequencies.size());
  uint32_t frames = static_cast<uint32_t>(int64_t{kSineRate} * ms / 1000);
  uint32_t dataBytes = frames * channels * 2;
  std::string w = "RIFF";
  PutLe(w, 36 + dataBytes, 4);
  w += "WAVEfmt ";
  PutLe(w, 16, 4);
  PutLe(w, 1, 2);
  PutLe(w, channels, 2);
  PutLe(w, kSineRate, 4);
  PutLe(w, kSineRate * channels * 2, 4);
  PutLe(w, channels * 2, 2);
  PutLe(w, 16, 2);
  w += "data";
  PutLe(w, dataBytes, 4);
  for (uint32_t f = 0; f < frames; ++f) {
    for (double hz : frequencies) {
      // At amplitude 0.5, the peaks round to ±16384. Casting through int16_t keeps the
      // two's-complement bits of negative samples.
      double s = kSineAmplitude * 32767 * std::sin(2 * std::numbers::pi * hz * f / kSineRate);
      PutLe(w, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s))), 2);
    }
  }
  return w;
}

// create_directory returns false for a name that already exists, so a clash just draws a new
// random name; after 100 clashes it throws.
TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto p = base / ("htonal-test-" + std::to_string(rd()));
    if (std::filesystem::create_directory(p)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

// Owner permissions are added back on the folder first, so a test that left it unreadable or
// unwritable does not block removal. The error code keeps the destructor from throwing.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, std::string_view bytes) const {
  auto p = path_ / name;
  std::ofstream f(p, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

// The old value is kept only when the variable was set, so the destructor can tell "restore" from
// "unset".
ScopedConfigHome::ScopedConfigHome(const std::filesystem::path& folder) {
  if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
}

ScopedConfigHome::~ScopedConfigHome() {
  if (old_) {
    ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace htonal::test

// Small helpers shared by the tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"

namespace htonal::test {

// GBK bytes of a UTF-8 literal, so tests can be written in readable Chinese.
inline std::string G(std::string_view utf8) { return Utf8ToGbk(utf8); }
inline std::string U(std::string_view gbk) { return GbkToUtf8(gbk); }

// A 16-bit PCM WAV at 44100 Hz: channel c is a sine of frequencies[c] at
// half of full scale.
inline constexpr int kSineRate = 44100;
inline constexpr double kSineAmplitude = 0.5;
std::string SineWav(int ms, const std::vector<double>& frequencies);

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes bytes to a file in the folder; returns its (UTF-8) path.
  std::string Write(const std::string& name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// XDG_CONFIG_HOME pointed at `folder` (not created) for the object's life,
// then set back to what it was.
class ScopedConfigHome {
 public:
  explicit ScopedConfigHome(const std::filesystem::path& folder);
  ~ScopedConfigHome();
  ScopedConfigHome(const ScopedConfigHome&) = delete;
  ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace htonal::test

#include "shell/settings.h"

#include <cmath>

#include "lyrics/lyric_paths.h"
#include "platform/gbk_text.h"
#include "platform/registry.h"
#include "playback/playlist.h"

namespace htonal {
namespace {

constexpr std::string_view kRunValueName = "hTonal";
constexpr std::string_view kVersionText = "1.0";

std::string ReadSetting(std::string_view name) {
  return ReadRegString(RegistryRoot::kCurrentUser, kSettingsKeyPath, name);
}

// The path the autostart entry must name for the flag to read as on. The
// registry compares such paths upper-cased; Linux paths are case-sensitive,
// so another spelling is another program and we compare exactly.
bool RunValueNamesThisProgram(const AppPaths& paths) {
  std::string run = ReadRegString(RegistryRoot::kLocalMachine, kRunKeyPath, kRunValueName);
  return !run.empty() && run == ExecutablePath(paths);
}

// The stored history without the entries that no longer name an audio file,
// at most a playlist's worth; the piece after the last "|" is not an entry.
std::string LoadHistory(std::string_view stored) {
  std::string list;
  int32_t count = 0;
  std::size_t start = 0;
  for (std::size_t bar = FindAsciiChar(stored, '|'); bar != kNotFound && count < Playlist::kCapacity;
       bar = FindAsciiChar(stored, '|', start)) {
    std::string_view field = stored.substr(start, bar - start);
    start = bar + 1;
    if (field.empty() || !IsAudioFile(field) || CheckPath(field, false).empty()) continue;
    list += std::string(field) + "|";
    ++count;
  }
  return list;
}

int16_t ModeFromText(std::string_view text) {
  if (text == "1" || text == "2" || text == "3") return static_cast<int16_t>(text[0] - '0');
  return 0;
}

int16_t FlagFromText(std::string_view text) { return text == "1" ? 1 : 0; }

std::string FolderOrAppPath(std::string_view stored, const AppPaths& paths) {
  return CheckPath(stored, true).empty() ? paths.appPath : std::string(stored);
}

// The width, not the height: the lyric window checks the height itself when
// it places itself.
int32_t TopFromText(std::string_view text, int screenWidth) {
  if (text.empty()) return -1;
  double v = std::floor(LeadingValue(text));
  return v >= 0 && v <= screenWidth ? static_cast<int32_t>(v) : -1;
}

void LoadStoredSettings(Settings& s, const AppPaths& paths, SettingsEnvironment& environment) {
  s.autoRunFlag = RunValueNamesThisProgram(paths) ? 1 : 0;
  s.historyAudioList = LoadHistory(ReadSetting("HistoryAudioList"));
  s.showLyricWindowFlag = ModeFromText(ReadSetting("ShowLyricWindowFlag"));
  s.audioFileInitPath = FolderOrAppPath(ReadSetting("AudioFileInitPath"), paths);
  s.lyricFileFindPath = FolderOrAppPath(ReadSetting("LyricFileFindPath"), paths);
  s.fileNameContFlag = FlagFromText(ReadSetting("FileNameContFlag"));
  s.autoUpdateFlag = FlagFromText(ReadSetting("AutoUpdateFlag"));
  s.wFormTop = TopFromText(ReadSetting("WFORMTop"), environment.PrimaryScreenWidth());
}

// The audio folder stays as it is: empty at start, or what the program set.
void TakeStoreOffDefaults(Settings& s) {
  s.autoRunFlag = 0;
  s.historyAudioList.clear();
  s.showLyricWindowFlag = 0;
  s.lyricFileFindPath.clear();
  s.fileNameContFlag = 0;
  s.autoUpdateFlag = 0;
  s.wFormTop = -1;
}

std::string FlagText(int16_t flag) { return flag != 0 ? "1" : "0"; }

}  // namespace

void LoadSettings(Settings& s, const AppPaths& paths, SettingsEnvironment& environment) {
  s.useRegistryFlag = ReadSetting("Version") == kVersionText ? 1 : 0;
  if (s.useRegistryFlag == 1) {
    LoadStoredSettings(s, paths, environment);
  } else {
    TakeStoreOffDefaults(s);
  }
  // The flag first: a store that is off costs no connection query.
  if (s.autoUpdateFlag == 1 && environment.IsConnected()) environment.StartUpdateCheck();
}

void SaveSettings(const Settings& s, const AppPaths& paths) {
  if (s.useRegistryFlag != 1) {
    // Only the switch goes; the other values wait, ignored, for the store to return.
    DeleteRegValue(RegistryRoot::kCurrentUser, kSettingsKeyPath, "Version");
    return;
  }
  // All values in one replacement of the store: a save cut short leaves the
  // old settings or the new ones, never a mixture.
  RegistryBatch batch;
  auto write = [&batch](std::string_view name, std::string_view text) { batch.Write(kSettingsKeyPath, name, text); };
  write("Version", kVersionText);
  write("HistoryAudioList", s.historyAudioList);
  write("ShowLyricWindowFlag", std::to_string(s.showLyricWindowFlag));
  write("AudioFileInitPath", s.audioFileInitPath);
  write("LyricFileFindPath", s.lyricFileFindPath);
  write("FileNameContFlag", FlagText(s.fileNameContFlag));
  write("AutoUpdateFlag", FlagText(s.autoUpdateFlag));
  write("WFORMTop", std::to_string(s.wFormTop) + ".0");
  batch.Commit();
  // The autostart entry is a file of its own.
  if (s.autoRunFlag == 1) {
    WriteRegString(RegistryRoot::kLocalMachine, kRunKeyPath, kRunValueName, ExecutablePath(paths));
  } else {
    DeleteRegValue(RegistryRoot::kLocalMachine, kRunKeyPath, kRunValueName);
  }
}

void DeleteSettings() {
  DeleteRegKey(RegistryRoot::kCurrentUser, kSettingsKeyPath);
  DeleteRegValue(RegistryRoot::kLocalMachine, kRunKeyPath, kRunValueName);
}

}  // namespace htonal

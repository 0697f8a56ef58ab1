// The user's choices kept between runs, in the registry and only when the user
// has switched the store on: until then a run neither reads nor writes
// anything. Loaded once when the main window starts, saved once when it closes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/app_paths.h"

namespace htonal {

struct Settings {
  int16_t useRegistryFlag = 0;      // the store is on ("Version" = "1.0")
  int16_t autoRunFlag = 0;          // the autostart entry names this very program
  std::string historyAudioList;     // the playlist, every path followed by "|"
  int16_t showLyricWindowFlag = 0;  // the lyric window mode, 0..3
  std::string audioFileInitPath;    // first folder of the open-audio dialog
  std::string lyricFileFindPath;    // folder searched for lyrics
  int16_t fileNameContFlag = 0;     // lyric file-name convention
  int16_t autoUpdateFlag = 0;       // run the update check at start
  int32_t wFormTop = -1;            // top of the desktop lyric window; -1 = not placed
};

// What loading needs from the desktop and the network.
class SettingsEnvironment {
 public:
  virtual ~SettingsEnvironment() = default;
  virtual int PrimaryScreenWidth() = 0;
  virtual bool IsConnected() = 0;
  // Starts the automatic update check on a thread of its own; does not wait.
  virtual void StartUpdateCheck() = 0;
};

inline constexpr std::string_view kSettingsKeyPath = "Software\\hTonal";

void LoadSettings(Settings& settings, const AppPaths& paths, SettingsEnvironment& environment);
void SaveSettings(const Settings& settings, const AppPaths& paths);
// Removes every trace: the settings key and the autostart entry.
void DeleteSettings();

}  // namespace htonal

// Two complete sets of settings that differ in every stored value, and the
// stored values as the store holds them: for the tests and the program that
// save the store while being killed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "shell/settings.h"

namespace htonal::test {

inline std::pair<Settings, Settings> TwoSettings(const std::string& folderA, const std::string& folderB) {
  Settings a;
  a.useRegistryFlag = 1;
  a.historyAudioList = "/a/1.mp3|/a/2.mp3|";
  a.showLyricWindowFlag = 2;
  a.audioFileInitPath = folderA;
  a.lyricFileFindPath = folderA;
  a.fileNameContFlag = 1;
  a.wFormTop = 100;
  Settings b;
  b.useRegistryFlag = 1;
  b.historyAudioList = "/b/3.wav|";
  b.showLyricWindowFlag = 3;
  b.audioFileInitPath = folderB;
  b.lyricFileFindPath = folderB;
  b.autoUpdateFlag = 1;
  b.wFormTop = 200;
  return {a, b};
}

// Every value of the settings key, in the order the store writes them.
inline std::vector<std::string> StoredSettingsValues() {
  std::vector<std::string> values;
  for (const char* name : {"Version", "HistoryAudioList", "ShowLyricWindowFlag", "AudioFileInitPath",
                           "LyricFileFindPath", "FileNameContFlag", "AutoUpdateFlag", "WFORMTop"}) {
    values.push_back(ReadRegString(RegistryRoot::kCurrentUser, kSettingsKeyPath, name));
  }
  return values;
}

}  // namespace htonal::test

// An application context over a recording device, with songs in a temporary
// folder, for the tests of the commands and the main window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/app_context.h"
#include "mainwin/command_dispatch.h"
#include "platform/file_system.h"
#include "playback/player_fakes.h"
#include "test_support.h"

namespace htonal::test {

// Counts the hide, close and raise calls and keeps every mode passed to Show in order; View hands
// out no view.
class RecordingLyricWindows : public LyricWindows {
 public:
  LyricView* View(int32_t) override { return nullptr; }
  void Show(int32_t mode) override { shown.push_back(mode); }
  void Hide() override { ++hides; }
  void Close() override { ++closes; }
  void KeepOnTop() override { ++raises; }
  std::vector<int32_t> shown;
  int hides = 0, closes = 0, raises = 0;
};

// Each dialog returns what the test stored in its fields beforehand, and each window request only
// bumps a counter or records a flag.
class FakeCommandUi : public CommandUi {
 public:
  std::vector<std::string> ChooseAudioFiles(bool multi) override {
    askedMulti.push_back(multi);
    return audioFiles;
  }
  std::string ChooseLyricFile() override { return lyricFile; }
  std::string ChooseFolder(std::string_view, std::string_view initial) override {
    // With no folder set, the dialog returns the initial folder unchanged, as if the user had
    // accepted the default.
    return folder.empty() ? std::string(initial) : folder;
  }
  void ShowLoopColour(bool loop) override { loopColour = loop; }
  void ApplyTopmost(bool on) override { topmost = on; }
  void CloseMainWindow() override { ++closes; }
  void OpenLyricEditor() override { ++editors; }
  void OpenLyricBrowser() override { ++browsers; }
  void OpenLoginWindow() override { ++logins; }
  int editors = 0, browsers = 0, logins = 0;

  std::vector<std::string> audioFiles;
  std::string lyricFile, folder;
  std::vector<bool> askedMulti;
  bool loopColour = false, topmost = true;
  int closes = 0;
};

class AppFixture {
 public:
  AppFixture() {
    auto owned = std::make_unique<RecordingDevice>();
    // Keeps a raw pointer before ownership moves into AppContext; it stays valid as long as app is
    // alive.
    device = owned.get();
    app = std::make_unique<AppContext>(AppPaths{"/opt/htonal/", "htonal", "/tmp/"}, std::move(owned));
  }
  // A song file (and its lyric beside it when lrc is not empty); its GBK path.
  std::string Song(const std::string& name, const std::string& lrc = "") {
    // The file's content is a placeholder; the path handed back is what the player and playlist
    // are given.
    std::string path = ProgramPath(dir.Write(name, "x"));
    // The lyric takes the song's name up to its last dot, so "a.mp3" gets "a.lrc"; a name with no
    // dot keeps the whole name, because rfind gives npos and substr then takes everything.
    if (!lrc.empty()) dir.Write(name.substr(0, name.rfind('.')) + ".lrc", lrc);
    return path;
  }

  // Declared before app, so it is destroyed after it, and the folder outlives the context that
  // refers to its files.
  TempDir dir;
  RecordingDevice* device = nullptr;
  std::unique_ptr<AppContext> app;
};

}  // namespace htonal::test

// Start-up on Qt: the single-instance lock and hand-over, the program's paths,
// the settings removal, and the main window run until it closes.
#pragma once

#include <QApplication>

#include "platform/single_instance.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace htonal {

// What loading the settings asks of the desktop: the screen from Qt; no
// lyric-space connection and no update check yet.
class QtSettingsEnvironment : public SettingsEnvironment {
 public:
  int PrimaryScreenWidth() override;
  bool IsConnected() override { return false; }
  void StartUpdateCheck() override {}
};

class QtStartupHost : public StartupHost {
 public:
  QtStartupHost(QApplication& app, SingleInstance& instance) : app_(app), instance_(instance) {}
  InstanceStart BecomeFirstInstance() override;
  bool HandOverToFirstInstance(const std::string& gbkPath) override { return instance_.HandOver(gbkPath); }
  AppPaths DeterminePaths() override { return CurrentAppPaths(); }
  void DeleteSettings() override { htonal::DeleteSettings(); }
  int RunMainWindow(const StartRequest& request, const AppPaths& paths) override;

 private:
  QApplication& app_;
  SingleInstance& instance_;
};

}  // namespace htonal

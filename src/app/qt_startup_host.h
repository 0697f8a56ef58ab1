// Start-up on Qt: the single-instance lock and hand-over, the program's paths,
// the settings removal, and the main window run until it closes.
#pragma once

#include <QApplication>

#include "platform/single_instance.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace htonal {

class AppContext;

// What loading the settings asks of the desktop: the screen from Qt, the
// connection state and the update check of the running program.
class QtSettingsEnvironment : public SettingsEnvironment {
 public:
  explicit QtSettingsEnvironment(AppContext& app) : app_(app) {}
  int PrimaryScreenWidth() override;
  bool IsConnected() override;
  void StartUpdateCheck() override;

 private:
  AppContext& app_;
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

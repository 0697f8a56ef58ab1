// Start-up on Qt: the single-instance lock and hand-over, the program's paths,
// the settings removal, and the main window run until it closes. Only the main
// window needs a QApplication (and so a display); the rest runs on a
// QCoreApplication.
#pragma once

#include <QCoreApplication>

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
  QtStartupHost(QCoreApplication& app, SingleInstance& instance) : app_(app), instance_(instance) {}
  InstanceStart BecomeFirstInstance() override;
  bool HandOverToFirstInstance(const std::string& gbkPath) override { return instance_.HandOver(gbkPath); }
  AppPaths DeterminePaths() override { return CurrentAppPaths(); }
  void DeleteSettings() override { htonal::DeleteSettings(); }
  // On a QCoreApplication: says on stderr that a display is needed; 1.
  int RunMainWindow(const StartRequest& request, const AppPaths& paths) override;

 private:
  QCoreApplication& app_;
  SingleInstance& instance_;
};

}  // namespace htonal

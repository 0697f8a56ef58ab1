// hTonal, the desktop player: one instance per user; a second start hands its
// file to the first and ends.
#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/qt_startup_host.h"
#include "platform/file_system.h"
#include "platform/single_instance.h"
#include "shell/command_line.h"
#include "shell/startup.h"

namespace {

std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(htonal::ProgramPath(argv[i]));
  return args;
}

bool HasDisplay() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The lyric windows place themselves at global screen positions, which
// Wayland does not give its clients: on a Wayland session with XWayland the
// program runs as an X client, unless the user chose a platform (the
// variable, or -platform, which Qt lets win over it).
void PreferXWayland() {
  if (IsSet("WAYLAND_DISPLAY") && IsSet("DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
    ::setenv("QT_QPA_PLATFORM", "xcb;wayland", 1);
  }
}

// Only the main window needs the desktop: removing the settings and handing a
// file to the running instance work on a console (a login over ssh, a
// session's logout script), so those starts never touch the window system.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
  const bool unregister = htonal::ParseArgumentText(htonal::ArgumentText(Arguments(argc, argv))).unregister;
  if (unregister || !HasDisplay()) return std::make_unique<QCoreApplication>(argc, argv);
  return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  PreferXWayland();
  std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv);
  app->setApplicationName("hTonal");
  htonal::SingleInstance instance;
  htonal::QtStartupHost host(*app, instance);
  // Read after the application has taken its own options (-platform, -style).
  return htonal::RunStartup(Arguments(argc, argv), host);
}

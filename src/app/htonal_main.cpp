// hTonal, the desktop player: one instance per user; a second start hands its
// file to the first and ends.
#include <QApplication>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/qt_startup_host.h"
#include "platform/file_system.h"
#include "platform/single_instance.h"
#include "shell/startup.h"

namespace {

// Qt's own message when no display is found does not say what to do.
bool HasDisplay() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::cerr << "htonal needs a graphical display: run it on the desktop (DISPLAY or WAYLAND_DISPLAY set),\n"
                 "or on a virtual one: xvfb-run -a htonal [FILE]\n";
    return 1;
  }
  QApplication app(argc, argv);
  app.setApplicationName("hTonal");
  htonal::SingleInstance instance;
  htonal::QtStartupHost host(app, instance);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(htonal::ProgramPath(argv[i]));
  return htonal::RunStartup(args, host);
}

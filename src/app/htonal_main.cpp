// hTonal, the desktop player: one instance per user; a second start hands its
// file to the first and ends.
#include <QApplication>

#include <string>
#include <vector>

#include "app/qt_startup_host.h"
#include "platform/file_system.h"
#include "platform/single_instance.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName("hTonal");
  htonal::SingleInstance instance;
  htonal::QtStartupHost host(app, instance);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(htonal::ProgramPath(argv[i]));
  return htonal::RunStartup(args, host);
}

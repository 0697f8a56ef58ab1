// A stand-in for the program in the two-process tests: it starts as the
// program does, and as the first instance it prints every path handed over
// instead of opening a window. Its instance name comes from
// HTONAL_INSTANCE_NAME; it quits after HTONAL_PROBE_PATHS paths or 20 s.
// "/UNREG" removes the real settings (under $XDG_CONFIG_HOME).
#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>
#include <iostream>

#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/single_instance.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace {

class ProbeHost : public htonal::StartupHost {
 public:
  ProbeHost(htonal::SingleInstance& instance, QCoreApplication& app) : instance_(instance), app_(app) {}
  bool BecomeFirstInstance() override { return instance_.TryBecomeFirst(); }
  void HandOverToFirstInstance(const std::string& path) override {
    std::cout << (instance_.HandOver(path) ? "handed over" : "not handed over") << std::endl;
  }
  htonal::AppPaths DeterminePaths() override { return htonal::CurrentAppPaths(); }
  void DeleteSettings() override {
    htonal::DeleteSettings();
    std::cout << "settings deleted" << std::endl;
  }
  int RunMainWindow(const htonal::StartRequest&, const htonal::AppPaths&) override {
    const char* wanted = std::getenv("HTONAL_PROBE_PATHS");
    int expected = wanted ? std::atoi(wanted) : 1;
    int received = 0;
    instance_.Listen([&](const std::string& path) {
      std::cout << "received " << htonal::GbkToUtf8(path) << std::endl;
      if (++received >= expected) app_.quit();
    });
    QTimer::singleShot(20000, &app_, &QCoreApplication::quit);
    std::cout << "first" << std::endl;
    return app_.exec();
  }

 private:
  htonal::SingleInstance& instance_;
  QCoreApplication& app_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const char* name = std::getenv("HTONAL_INSTANCE_NAME");
  htonal::SingleInstance instance(name ? name : "hTonal");
  ProbeHost host(instance, app);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(htonal::ProgramPath(argv[i]));
  return htonal::RunStartup(args, host);
}

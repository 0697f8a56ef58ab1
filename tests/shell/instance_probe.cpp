// A stand-in for the program in the two-process tests: it starts as the
// program does, and as the first instance it prints every path handed over
// instead of opening a window. Its instance name comes from
// HTONAL_INSTANCE_NAME; it quits after HTONAL_PROBE_PATHS paths or 20 s.
// HTONAL_PROBE_WINDOW_MS makes its "window" take that long to build (the
// thread is blocked, as a slow build blocks it); HTONAL_PROBE_PATIENCE_MS is
// how long a second start waits for an answer; HTONAL_PROBE_GBK prints the
// paths received as their GBK bytes. "/UNREG" removes the real settings
// (under $XDG_CONFIG_HOME).
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/instance_start.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/single_instance.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace {

int EnvNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::atoi(text) : fallback;
}

class ProbeHost : public htonal::StartupHost {
 public:
  ProbeHost(htonal::SingleInstance& instance, QCoreApplication& app) : instance_(instance), app_(app) {}
  htonal::InstanceStart BecomeFirstInstance() override { return htonal::StartInstance(instance_); }
  bool HandOverToFirstInstance(const std::string& path) override {
    bool done = instance_.HandOver(path, std::chrono::milliseconds(EnvNumber("HTONAL_PROBE_PATIENCE_MS", 5000)));
    std::cout << (done ? "handed over" : "not handed over") << std::endl;
    return done;
  }
  htonal::AppPaths DeterminePaths() override { return htonal::CurrentAppPaths(); }
  void DeleteSettings() override {
    htonal::DeleteSettings();
    std::cout << "settings deleted" << std::endl;
  }
  int RunMainWindow(const htonal::StartRequest&, const htonal::AppPaths&) override {
    std::cout << "first" << std::endl;
    std::this_thread::sleep_for(std::chrono::milliseconds(EnvNumber("HTONAL_PROBE_WINDOW_MS", 0)));
    int expected = EnvNumber("HTONAL_PROBE_PATHS", 1);
    int received = 0;
    instance_.DeliverTo([&](const std::string& path) {
      std::cout << "received " << (std::getenv("HTONAL_PROBE_GBK") ? path : htonal::GbkToUtf8(path)) << std::endl;
      if (++received >= expected) app_.quit();
    });
    QTimer::singleShot(20000, &app_, &QCoreApplication::quit);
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

// One offscreen QApplication for the window tests, with the settings store in
// a folder of its own.
#pragma once

#include <QApplication>

#include <cstdlib>
#include <filesystem>

namespace htonal::test {

inline QApplication& QtApp() {
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("htonal-ui-config-" + std::to_string(getpid()));
    std::filesystem::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    static int argc = 1;
    static char name[] = "mainwin_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace htonal::test

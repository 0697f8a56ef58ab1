#include "app/qt_startup_host.h"

#include <QApplication>
#include <QScreen>

#include <iostream>

#include "shell/app_context.h"
#include "app/instance_start.h"
#include "app/quit_on_signal.h"
#include "mainwin/main_window.h"
#include "platform/mci_gstreamer.h"
#include "shell/help_picture.h"
#include "shell/mpris.h"

namespace htonal {

int QtSettingsEnvironment::PrimaryScreenWidth() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : 0;
}

bool QtSettingsEnvironment::IsConnected() { return app_.IsConnected(); }

void QtSettingsEnvironment::StartUpdateCheck() { app_.updateCheck.Start(app_.spaceConfig, app_.paths.appPath); }

namespace {

void RaiseWindow(QWidget& window) {
  window.showNormal();
  window.raise();
  window.activateWindow();
}

}  // namespace

InstanceStart QtStartupHost::BecomeFirstInstance() { return StartInstance(instance_); }

int QtStartupHost::RunMainWindow(const StartRequest& request, const AppPaths& paths) {
  if (qobject_cast<QApplication*>(&app_) == nullptr) {
    // Qt's own message when no display is found does not say what to do.
    std::cerr << "htonal needs a graphical display: run it on the desktop (DISPLAY or WAYLAND_DISPLAY set),\n"
                 "or on a virtual one: xvfb-run -a htonal [FILE]\n";
    return 1;
  }
  AppContext context(paths, CreateAudioDevice());
  // Nobody waits for the picture; the help window reads it when it opens.
  StartHelpPictureRefresh(context.spaceConfig, paths.tempPath, TodayDayOfMonth());
  QtSettingsEnvironment environment(context);
  MainWindow window(context, environment, request.filePath);
  // Files handed over while the window was being built come now, in order.
  instance_.DeliverTo([&window](const std::string& path) { window.ReceiveHandOver(path); });
  // A session's end (SIGTERM, SIGINT) closes the window as its close box does.
  QuitOnSignal closeOnSignal([&window] { window.close(); });
  // Media keys and the desktop's player widgets, when the session has a bus.
  Mpris mpris(context, {[&window] { RaiseWindow(window); }, [&window] { window.close(); }});
  mpris.Register(QDBusConnection::sessionBus());
  window.show();
  return app_.exec();
}

}  // namespace htonal

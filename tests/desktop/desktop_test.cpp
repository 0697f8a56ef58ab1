// The desktop integration: `cmake --install` into a temporary prefix puts the
// programs, a valid desktop entry and the icon theme files in place; the
// autostart entry is a valid desktop entry for any program path, and names the
// installed program even after an upgrade replaced it while it ran.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ui/skin_icons.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "shell/app_paths.h"
#include "shell/private_bus.h"
#include "test_support.h"

extern char** environ;

namespace htonal {
namespace {

namespace fs = std::filesystem;
using test::G;

struct Outcome {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// A program run to its end, for at most two minutes.
Outcome RunProgram(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  Outcome run;
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    return run;
  }
  run.output = p.readAll().toStdString();
  if (p.exitStatus() == QProcess::NormalExit) run.exitCode = p.exitCode();
  return run;
}

Outcome Validate(const fs::path& entry) { return RunProgram("desktop-file-validate", {QString::fromStdString(entry)}); }

std::string FileText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The keys of the [Desktop Entry] group (a key written twice is a fault the
// validator reports).
std::map<std::string, std::string> EntryKeys(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream in(text);
  bool inEntry = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t eq = line.find('=');
    if (inEntry && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

void CoreApp() {
  static int argc = 1;
  static char name[] = "desktop_tests";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

TEST(Install, PutsTheProgramsTheEntryAndTheIconInPlace) {
  CoreApp();
  test::TempDir prefix;
  const Outcome install = RunProgram(HTONAL_CMAKE, {"--install", HTONAL_BUILD_DIR, "--prefix", prefix.path().c_str()});
  ASSERT_EQ(install.exitCode, 0) << install.output;

  for (const char* program : {"htonal", "htonal-term", "htonal-mci", "htonal-lrc", "htonal-space"}) {
    const fs::path p = prefix.path() / "bin" / program;
    EXPECT_TRUE(fs::is_regular_file(p)) << p;
    EXPECT_EQ(::access(p.c_str(), X_OK), 0) << p;
  }

  const fs::path entry = prefix.path() / "share/applications/hTonal.desktop";
  ASSERT_TRUE(fs::is_regular_file(entry));
  const Outcome validation = Validate(entry);
  EXPECT_EQ(validation.exitCode, 0) << validation.output;
  EXPECT_EQ(validation.output, "") << "no hints either";
  std::map<std::string, std::string> keys = EntryKeys(FileText(entry));
  const std::map<std::string, std::string> expected = {
      {"Type", "Application"},
      {"Name", "hTonal"},
      {"Name[zh_CN]", "Veka音乐"},
      {"GenericName", "Music Player"},
      {"GenericName[zh_CN]", "音乐播放器"},
      {"Exec", "htonal %f"},
      {"Icon", "htonal"},
      {"Terminal", "false"},
      {"StartupWMClass", "hTonal"},
      {"Categories", "AudioVideo;Audio;Player;"},
      {"MimeType", "audio/mpeg;audio/x-wav;audio/wav;audio/x-ms-wma;audio/midi;audio/x-midi;"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(keys[key], value) << key;

  // The theme's icons are the window icon's own drawing, pixel for pixel.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const fs::path icon = prefix.path() / "share/icons/hicolor" / (std::to_string(size) + "x" + std::to_string(size)) /
                          "apps/htonal.png";
    QImage installed(QString::fromStdString(icon));
    ASSERT_FALSE(installed.isNull()) << icon;
    EXPECT_EQ(installed.size(), QSize(size, size));
    EXPECT_TRUE(installed.hasAlphaChannel());
    EXPECT_EQ(installed.convertToFormat(QImage::Format_ARGB32), AppIconImage(size).convertToFormat(QImage::Format_ARGB32));
  }
}

// "Start with the desktop" writes an autostart entry that a desktop reads as
// the program's path however odd that path is.
TEST(AutostartEntry, IsAValidDesktopEntryForAnyProgramPath) {
  CoreApp();
  test::TempDir config;
  test::ScopedConfigHome home(config.path());
  for (const std::string& program : {std::string("/usr/local/bin/htonal"), std::string("/home/u/my apps/htonal"),
                                     G("/home/用户/音乐 播放器/hTonal"), std::string("/a/\"q\"/$HOME/`x`/h"),
                                     std::string("/a/back\\slash/h"), std::string("/a/100%/h"),
                                     std::string("/a/it's (new); & | <x> ~/h")}) {
    SCOPED_TRACE(program);
    WriteRegString(RegistryRoot::kLocalMachine, kRunKeyPath, "hTonal", program);
    const Outcome validation = Validate(AutostartEntryFile());
    EXPECT_EQ(validation.exitCode, 0) << validation.output << FileText(AutostartEntryFile());
    EXPECT_EQ(ReadRegString(RegistryRoot::kLocalMachine, kRunKeyPath, "hTonal"), program);
  }
}

// An upgrade replaces the program file while it runs; the kernel then names
// the running program "PATH (deleted)", and the entry must still start PATH.
TEST(AutostartEntry, NamesTheInstalledProgramAfterAnUpgradeReplacedIt) {
  test::TempDir dir;
  const fs::path program = dir.path() / "my player";
  fs::copy_file("/bin/sleep", program);
  const char* argv[] = {"sleep", "60", nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  std::string link;
  for (int i = 0; i < 500 && link != program.string(); ++i) {  // until the exec has happened
    std::error_code ec;
    link = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
    ::usleep(10000);
  }
  ASSERT_EQ(link, program.string());
  EXPECT_EQ(InstalledProgramPath(link), program.string());

  // The upgrade: a new file put in place by a rename, as package managers do.
  fs::copy_file("/bin/sleep", dir.path() / "new");
  fs::rename(dir.path() / "new", program);
  std::error_code ec;
  const std::string replaced = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(replaced, program.string() + " (deleted)");
  EXPECT_EQ(InstalledProgramPath(replaced), program.string());

  // A file that really bears the mark in its name is that file.
  const std::string marked = dir.Write("odd (deleted)", "x");
  EXPECT_EQ(InstalledProgramPath(marked), marked);
}

// An X server of the test's own (Xvfb), on the first free display number.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int out[2];
    if (::pipe(out) != 0) return;
    const std::string fd = std::to_string(out[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24", nullptr};
    if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    ::close(out[1]);
    // Xvfb writes its display number once it accepts clients: at most 30 s.
    std::string number;
    for (int i = 0; i < 300 && number.find('\n') == std::string::npos; ++i) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[16];
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (number.find('\n') != std::string::npos) name_ = ":" + number.substr(0, number.find('\n'));
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  const std::string& Name() const { return name_; }
  // The X clients' top windows as xwininfo lists them, with their classes.
  std::string Windows() const {
    return RunProgram("xwininfo", {"-display", QString::fromStdString(name_), "-root", "-tree"}).output;
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// On a Wayland session the program asks Qt for XWayland, so its windows are
// X windows that can be placed; a platform the user chose stays chosen.
TEST(WaylandSession, TheProgramRunsOnXWaylandUnlessAPlatformIsChosen) {
  CoreApp();
  test::PrivateBus bus;
  VirtualDisplay display;
  ASSERT_FALSE(bus.Address().empty());
  ASSERT_FALSE(display.Name().empty());
  QDBusConnection client = QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), "wayland-test");
  for (const char* chosen : {"", "offscreen"}) {
    SCOPED_TRACE(chosen);
    test::TempDir home;
    fs::permissions(home.path(), fs::perms::owner_all, fs::perm_options::replace);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "TMPDIR"}) env.insert(name, home.path().c_str());
    // A Wayland session of a desktop where Qt itself would choose Wayland.
    env.insert("WAYLAND_DISPLAY", "wayland-htonal-test");
    env.insert("XDG_SESSION_TYPE", "wayland");
    env.insert("XDG_CURRENT_DESKTOP", "KDE");
    env.remove("XDG_SESSION_DESKTOP");
    env.insert("DISPLAY", QString::fromStdString(display.Name()));
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(bus.Address()));
    env.insert("HTONAL_AUDIO_SINK", "null");
    env.remove("QT_QPA_PLATFORM");
    if (*chosen != '\0') env.insert("QT_QPA_PLATFORM", chosen);
    QProcess htonal;
    htonal.setProcessEnvironment(env);
    htonal.start(HTONAL_BINARY, {});

    // Up once its player is on the bus and answers there (its event loop runs).
    QElapsedTimer clock;
    clock.start();
    auto up = [&] { return client.interface()->isServiceRegistered("org.mpris.MediaPlayer2.htonal").value(); };
    while (!up() && htonal.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
      htonal.waitForFinished(50);
    }
    ASSERT_TRUE(up()) << htonal.readAllStandardError().toStdString();
    const QDBusMessage status = client.call(
        QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.htonal", "/org/mpris/MediaPlayer2",
                                       "org.freedesktop.DBus.Properties", "Get")
            << QString("org.mpris.MediaPlayer2.Player") << QString("PlaybackStatus"));
    EXPECT_EQ(status.type(), QDBusMessage::ReplyMessage);

    // The main window, class "hTonal" as the desktop entry's StartupWMClass says.
    auto onX = [&] { return display.Windows().find("(\"htonal\" \"hTonal\")") != std::string::npos; };
    if (*chosen == '\0') {
      for (int i = 0; i < 200 && !onX(); ++i) htonal.waitForFinished(100);
      EXPECT_TRUE(onX()) << display.Windows();
    } else {
      EXPECT_FALSE(onX()) << "the offscreen platform never opens a window on the display";
    }
    client.call(QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.htonal", "/org/mpris/MediaPlayer2",
                                               "org.mpris.MediaPlayer2", "Quit"));
    EXPECT_TRUE(htonal.waitForFinished(20000));
    EXPECT_EQ(htonal.exitCode(), 0);
    // Asked for XWayland, Qt never tries its Wayland platform first.
    const std::string errors = htonal.readAllStandardError().toStdString();
    EXPECT_EQ(errors.find("\"wayland\""), std::string::npos) << errors;
  }
}

}  // namespace
}  // namespace htonal

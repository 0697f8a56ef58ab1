// The MPRIS interface on a private session bus: the player with the real
// audio device (null output) and real songs, called from a second bus
// connection and by gdbus, and the real htonal registering itself.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QUrl>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "shell/app_context.h"
#include "platform/file_system.h"
#include "platform/mci_gstreamer.h"
#include "shell/mpris.h"
#include "shell/private_bus.h"
#include "test_support.h"

namespace htonal {
namespace {

// Each bus call waits at most 10 s for its reply, both through Client::Call and through the real
// program's Properties.Get further down.
constexpr int kCallTimeoutMs = 10000;
// Length of every generated sine song, so its metadata length should come out near 8,000,000 µs.
constexpr int kSongMs = 8000;
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
// Taken from the program's own constant, so the calls here and the service's registration cannot
// drift apart.
const QString kPlayerInterface = kMprisPlayerInterface;

// One QCoreApplication for the whole process, built on the first call and never destroyed; argc
// and argv are static because Qt keeps referring to them for the application's lifetime.
QCoreApplication& CoreApp() {
  static QCoreApplication* app = [] {
    static int argc = 1;
    static char name[] = "mpris_tests";
    static char* argv[] = {name, nullptr};
    return new QCoreApplication(argc, argv);
  }();
  return *app;
}

// One bus per test process; the program's own code finds it as the session bus.
test::PrivateBus& Bus() {
  // The daemon starts on the first call to Bus() and stays up until the process ends.
  static test::PrivateBus bus;
  // Exported once, and before SetUp reaches QDBusConnection::sessionBus(), so the service and the
  // real program connect to this daemon and not to the machine's session bus.
  static const bool exported = ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1) == 0;
  (void)exported;
  return bus;
}

// Runs the event loop until `done`, for at most `limitMs`.
bool WaitFor(const std::function<bool()>& done, int limitMs = 10000) {
  // Polls in slices of up to 20 ms of event processing, so replies and signals keep arriving while
  // the condition is checked.
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Checked once more after the loop, so a condition that became true in the last slice still
  // counts as success.
  return done();
}

QString FileUri(const std::string& diskPath) {
  return QUrl::fromLocalFile(QString::fromStdString(diskPath)).toString(QUrl::FullyEncoded);
}

// Returns everything after "key=" on the first line that starts with it, or "" when the file is
// missing or has no such line.
std::string DesktopEntryValue(const std::string& key) {
  std::ifstream f(std::string(HTONAL_SOURCE_DIR) + "/desktop/hTonal.desktop");
  for (std::string line; std::getline(f, line);) {
    // rfind starting at position 0 only matches at the very start, so this is a prefix test.
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

// What the test hears from the player's object on the bus.
class BusSignals : public QObject {
  Q_OBJECT

 public slots:
  void PropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    // Only changes of the player interface are kept; root-interface changes and the invalidated
    // list are dropped.
    if (interface == kMprisPlayerInterface) changes.push_back(changed);
  }
  // Positions in microseconds, appended in the order the Seeked signals arrive.
  void Seeked(qlonglong positionUs) { seeks.push_back(positionUs); }

 public:
  std::vector<QVariantMap> changes;
  std::vector<qlonglong> seeks;
};

// A bus client: calls run the event loop while they wait, so a service in
// this same process answers them.
class Client {
 public:
  explicit Client(const QString& service)
      : bus_(QDBusConnection::connectToBus(QString::fromStdString(Bus().Address()), "mpris-test-client")),
        service_(service) {
    // Subscribes to the service's signals on this client's own connection; they reach the slots of
    // heard.
    bus_.connect(service_, kMprisObjectPath, kPropertiesInterface, "PropertiesChanged", &heard,
                 SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
    bus_.connect(service_, kMprisObjectPath, kPlayerInterface, "Seeked", &heard, SLOT(Seeked(qlonglong)));
  }
  // A named connection stays open after the Client goes away, so both subscriptions are removed
  // here, before heard is destroyed.
  ~Client() {
    bus_.disconnect(service_, kMprisObjectPath, kPropertiesInterface, "PropertiesChanged", &heard,
                    SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
    bus_.disconnect(service_, kMprisObjectPath, kPlayerInterface, "Seeked", &heard, SLOT(Seeked(qlonglong)));
  }

  QDBusMessage Call(const QString& method, const QVariantList& args = {}, const QString& interface = kPlayerInterface) {
    QDBusMessage call = QDBusMessage::createMethodCall(service_, kMprisObjectPath, interface, method);
    call.setArguments(args);
    // BlockWithGui keeps the event loop running while it waits; the Mpris service answers from
    // this same thread, so a plain Block would wait out the whole timeout.
    return bus_.call(call, QDBus::BlockWithGui, kCallTimeoutMs);
  }
  QVariant Get(const QString& name, const QString& interface = kPlayerInterface) {
    QDBusMessage reply = Call("Get", {interface, name}, kPropertiesInterface);
    // An error reply or an empty one yields an invalid QVariant; the checks that use it then fail
    // instead of crashing.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
  }
  // Metadata arrives as an a{sv} QDBusArgument and is demarshalled into a map; a failed Get gives
  // an empty map.
  QVariantMap Metadata() { return qdbus_cast<QVariantMap>(Get("Metadata").value<QDBusArgument>()); }
  QString Status() { return Get("PlaybackStatus").toString(); }
  qlonglong Position() { return Get("Position").toLongLong(); }
  void Set(const QString& name, const QVariant& value) {
    // Properties.Set takes its value as a variant, so it is wrapped in a QDBusVariant; the reply
    // is not looked at.
    Call("Set", {kPlayerInterface, name, QVariant::fromValue(QDBusVariant(value))}, kPropertiesInterface);
  }
  // Waits for a PropertiesChanged that holds `name` (with `value` when given).
  bool HeardChange(const QString& name, const QVariant& value = {}) {
    // Scans every change recorded so far, including those from before the last call, which is why
    // callers clear heard.changes when they need a fresh one; an invalid value matches any value.
    return WaitFor([&] {
      for (const QVariantMap& c : heard.changes) {
        if (c.contains(name) && (!value.isValid() || c.value(name) == value)) return true;
      }
      return false;
    });
  }

  BusSignals heard;

 private:
  QDBusConnection bus_;
  QString service_;
};

class MprisTest : public ::testing::Test {
 protected:
  // Order matters: the application exists before any D-Bus use, Bus() exports the address before
  // sessionBus() is first reached, and the client comes last because it subscribes to the
  // registered service.
  void SetUp() override {
    CoreApp();
    ASSERT_FALSE(Bus().Address().empty()) << "dbus-daemon did not start";
    // The null audio device plays without sound hardware, and the third path puts the settings
    // folder inside this fixture's temporary folder.
    app_ = std::make_unique<AppContext>(AppPaths{"/opt/htonal/", "htonal", dir_.path().string() + "/"},
                                        CreateAudioDevice("null"));
    // The two window callbacks only count calls, so Raise and Quit can be checked without a
    // window.
    mpris_ = std::make_unique<Mpris>(*app_, MprisWindow{[this] { ++raises_; }, [this] { ++quits_; }});
    ASSERT_TRUE(mpris_->Register(QDBusConnection::sessionBus()));
    client_ = std::make_unique<Client>(kMprisService);
  }
  void TearDown() override {
    // Torn down in reverse: the client drops its subscriptions first, and Mpris, which was built
    // over *app_, goes before the context.
    client_.reset();
    mpris_.reset();
    app_.reset();
  }

  // A song of kSongMs in the test's folder; its on-disk path.
  std::string Song(const std::string& utf8Name) { return dir_.Write(utf8Name, test::SineWav(kSongMs, {440})); }
  // The track id is the object path under "mpris:trackid", or an invalid path when Metadata is
  // empty.
  QDBusObjectPath TrackId() { return client_->Metadata().value("mpris:trackid").value<QDBusObjectPath>(); }
  QString Title() { return client_->Metadata().value("xesam:title").toString(); }

  test::TempDir dir_;
  std::unique_ptr<AppContext> app_;
  std::unique_ptr<Mpris> mpris_;
  std::unique_ptr<Client> client_;
  int raises_ = 0, quits_ = 0;
};

TEST_F(MprisTest, TheRootInterfaceNamesTheProgramAndReachesItsWindow) {
  EXPECT_EQ(client_->Get("Identity", kRootInterface).toString(), "hTonal");
  EXPECT_EQ(client_->Get("DesktopEntry", kRootInterface).toString(), "hTonal");
  EXPECT_TRUE(client_->Get("CanQuit", kRootInterface).toBool());
  EXPECT_TRUE(client_->Get("CanRaise", kRootInterface).toBool());
  EXPECT_FALSE(client_->Get("HasTrackList", kRootInterface).toBool());
  EXPECT_EQ(client_->Get("SupportedUriSchemes", kRootInterface).toStringList(), QStringList{"file"});
  // The same audio types as the desktop entry offers the program for.
  const QStringList mimeTypes = client_->Get("SupportedMimeTypes", kRootInterface).toStringList();
  // The desktop entry's list ends with a ';', so the joined types plus one ';' must equal it, for
  // example "audio/mpeg;audio/flac;".
  EXPECT_EQ(mimeTypes.join(';') + ';', QString::fromStdString(DesktopEntryValue("MimeType")));

  client_->Call("Raise", {}, kRootInterface);
  // Raise and Quit reach the window only through the callbacks counted in SetUp.
  EXPECT_TRUE(WaitFor([&] { return raises_ == 1; }));
  client_->Call("Quit", {}, kRootInterface);
  EXPECT_TRUE(WaitFor([&] { return quits_ == 1; }));
}

TEST_F(MprisTest, OpenUriPlaysTheFileAndPlayPauseToggles) {
  // Before any song: stopped, nothing to play, and the NoTrack id.
  EXPECT_EQ(client_->Status(), "Stopped");
  EXPECT_FALSE(client_->Get("CanPlay").toBool()) << "nothing to play yet";
  EXPECT_EQ(TrackId().path(), "/org/mpris/MediaPlayer2/TrackList/NoTrack");

  // An "artist - title" name with non-ASCII text; the checks below expect "林一" as artist and "晚风
  // live" as title.
  const std::string song = Song("林一 - 晚风 live.wav");
  ASSERT_EQ(client_->Call("OpenUri", {FileUri(song)}).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(app_->playlist.Entry(1), ProgramPath(song)) << "in front of the list, as a dropped file";
  EXPECT_EQ(app_->player.state.playState, kStatePlaying);
  EXPECT_EQ(client_->Status(), "Playing");
  EXPECT_TRUE(client_->HeardChange("PlaybackStatus", "Playing"));
  EXPECT_TRUE(client_->HeardChange("Metadata"));

  const QVariantMap metadata = client_->Metadata();
  EXPECT_EQ(metadata.value("xesam:title").toString(), QString::fromUtf8("晚风 live"));
  EXPECT_EQ(metadata.value("xesam:artist").toStringList(), QStringList{QString::fromUtf8("林一")});
  // Length in microseconds is the player's milliseconds times 1000, and lies within 50 ms of the
  // 8-second song.
  EXPECT_EQ(metadata.value("mpris:length").toLongLong(), qlonglong{app_->player.state.lengthMs} * 1000);
  EXPECT_NEAR(metadata.value("mpris:length").toLongLong(), kSongMs * 1000LL, 50000);
  EXPECT_EQ(metadata.value("xesam:url").toString(), FileUri(song));
  EXPECT_NE(TrackId().path(), "/org/mpris/MediaPlayer2/TrackList/NoTrack");
  for (const char* can : {"CanPlay", "CanPause", "CanSeek", "CanGoNext", "CanGoPrevious", "CanControl"}) {
    EXPECT_TRUE(client_->Get(can).toBool()) << can;
  }

  // PlayPause toggles each time; Pause and Play are repeated to show that a second call keeps the
  // state.
  struct Step {
    const char* method;
    PlayState state;
    const char* status;
  } steps[] = {
      {"PlayPause", kStatePaused, "Paused"}, {"PlayPause", kStatePlaying, "Playing"},
      {"Pause", kStatePaused, "Paused"},     {"Pause", kStatePaused, "Paused"},
      {"Play", kStatePlaying, "Playing"},    {"Play", kStatePlaying, "Playing"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.method);
    client_->heard.changes.clear();
    client_->Call(s.method);
    EXPECT_EQ(app_->player.state.playState, s.state);
    EXPECT_EQ(client_->Status(), s.status);
  }
  // The steps end in Playing, so this PlayPause pauses, and its PlaybackStatus signal must be
  // heard.
  client_->Call("PlayPause");
  EXPECT_TRUE(client_->HeardChange("PlaybackStatus", "Paused"));

  // Stop is the window's close button: the song closes and the list starts over.
  client_->Call("Stop");
  EXPECT_FALSE(app_->player.state.open);
  EXPECT_EQ(client_->Status(), "Stopped");
  EXPECT_EQ(TrackId().path(), "/org/mpris/MediaPlayer2/TrackList/NoTrack");
  EXPECT_FALSE(client_->Get("CanPause").toBool());
  // After Stop, Play starts the list again from its front, which is still the song opened above.
  client_->Call("Play");
  EXPECT_EQ(client_->Status(), "Playing");
  EXPECT_EQ(Title(), QString::fromUtf8("晚风 live"));
}

TEST_F(MprisTest, NextAndPreviousMoveThroughThePlaylist) {
  const std::vector<std::string> songs = {Song("Singer A - One.wav"), Song("Singer B - Two.wav"),
                                          Song("Three.wav")};
  // Each opened file goes to the front of the list, so three opens reverse their order.
  for (const std::string& s : songs) client_->Call("OpenUri", {FileUri(s)});
  // The list now runs Three, Two, One, and Three plays.
  EXPECT_EQ(Title(), "Three");
  EXPECT_FALSE(client_->Metadata().contains("xesam:artist")) << "a name without an artist";

  // Next wraps from One back to Three, and Previous walks the same ring the other way.
  const char* expected[][2] = {{"Next", "Two"},     {"Next", "One"},         {"Next", "Three"},
                               {"Previous", "One"}, {"Previous", "Two"},     {"Previous", "Three"}};
  for (const auto& [method, title] : expected) {
    SCOPED_TRACE(method);
    const QDBusObjectPath before = TrackId();
    client_->heard.changes.clear();
    client_->Call(method);
    EXPECT_EQ(Title(), title);
    EXPECT_EQ(client_->Status(), "Playing");
    // Every new track gets a new id, so a client can tell the tracks apart.
    EXPECT_NE(TrackId(), before);
    EXPECT_TRUE(client_->HeardChange("Metadata"));
  }
  // Three has no artist in its name, so the artist list is empty; the next step lands on Two by
  // Singer B.
  EXPECT_EQ(client_->Metadata().value("xesam:artist").toStringList(), QStringList{});
  client_->Call("Next");
  EXPECT_EQ(client_->Metadata().value("xesam:artist").toStringList(), QStringList{"Singer B"});
}

TEST_F(MprisTest, SeekAndSetPositionMoveThePosition) {
  client_->Call("OpenUri", {FileUri(Song("Singer - Song.wav"))});
  // Paused, the position stands still where a seek puts it.
  client_->Call("Pause");
  const QDBusObjectPath track = TrackId();
  // 50,000 µs is 50 ms of tolerance.
  constexpr qlonglong kNear = 50000;  // the device's 10-ms steps and the bar's 1/240

  // SetPosition counts only with the current track's id; 4,000,000 µs is 4 s into the 8-second
  // song.
  client_->Call("SetPosition", {QVariant::fromValue(track), qlonglong{4000000}});
  EXPECT_NEAR(client_->Position(), 4000000, kNear);
  EXPECT_EQ(client_->Status(), "Paused") << "a seek keeps a paused song paused";
  // A position change from SetPosition is announced with Seeked.
  EXPECT_TRUE(WaitFor([&] { return !client_->heard.seeks.empty(); }));
  EXPECT_NEAR(client_->heard.seeks.back(), 4000000, kNear);

  struct Case {
    const char* what;
    std::function<void()> act;
    qlonglong positionUs;
  } cases[] = {
      {"forward", [&] { client_->Call("Seek", {qlonglong{2000000}}); }, 6000000},
      {"back before the start", [&] { client_->Call("Seek", {qlonglong{-10000000}}); }, 0},
      {"to a position", [&] { client_->Call("SetPosition", {QVariant::fromValue(track), qlonglong{2000000}}); },
       2000000},
      {"another track's id",
       [&] { client_->Call("SetPosition", {QVariant::fromValue(QDBusObjectPath("/org/htonal/track/999")), qlonglong{5000000}}); },
       2000000},
      {"past the end", [&] { client_->Call("SetPosition", {QVariant::fromValue(track), qlonglong{9000000}}); }, 2000000},
      {"a negative position", [&] { client_->Call("SetPosition", {QVariant::fromValue(track), qlonglong{-1}}); },
       2000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    EXPECT_NEAR(client_->Position(), c.positionUs, kNear);
  }
}

TEST_F(MprisTest, VolumeIsThePlayersVolume) {
  // The player starts at volume 60, which reads as 0.6.
  EXPECT_DOUBLE_EQ(client_->Get("Volume").toDouble(), 0.6);
  struct Case {
    double set;
    int32_t playerVolume;
  } cases[] = {{0.3, 30}, {0.51, 52}, {1.7, 100}, {-1.0, 0}, {0.0, 0}, {1.0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    client_->Set("Volume", c.set);
    EXPECT_EQ(app_->player.state.volume, c.playerVolume);
    // Reading back gives the player's integer volume over 100, so setting 0.51 reads back as 0.52.
    EXPECT_DOUBLE_EQ(client_->Get("Volume").toDouble(), c.playerVolume / 100.0);
  }
  client_->heard.changes.clear();
  client_->Set("Volume", 0.4);
  EXPECT_TRUE(client_->HeardChange("Volume", 0.4));
  // The window's own volume strip is heard as well.
  app_->player.VolumeDown();
  EXPECT_TRUE(client_->HeardChange("Volume", 0.38));
}

TEST_F(MprisTest, OpenUriTakesWhatADropTakes) {
  const std::string song = Song("Singer - Song.wav");
  const std::string lyric = dir_.Write("other.lrc", "[00:01.00]first line\n");
  // A lyric file is a dropped lyric: it needs an open song.
  client_->Call("OpenUri", {FileUri(lyric)});
  EXPECT_FALSE(app_->player.state.open);

  client_->Call("OpenUri", {FileUri(song)});
  ASSERT_TRUE(app_->player.state.open);
  ASSERT_FALSE(app_->lyrics.document.loaded) << "no lyric beside the song";
  // With a song open, the same lyric file is loaded for it.
  client_->Call("OpenUri", {FileUri(lyric)});
  EXPECT_TRUE(app_->lyrics.document.loaded);

  // Escaped characters of the URI are bytes of the name.
  const std::string spaced = Song("a b%c.wav");
  // "%20" and "%25" decode to a space and a '%', so the entry matches the file written as "a
  // b%c.wav".
  client_->Call("OpenUri", {QString::fromStdString("file://" + dir_.path().string() + "/a%20b%25c.wav")});
  EXPECT_EQ(app_->playlist.Entry(1), ProgramPath(spaced));
  // A caller that leaves the name unescaped is understood all the same.
  const std::string plain = Song("林 b.wav");
  client_->Call("OpenUri", {QString::fromStdString("file://" + plain)});
  EXPECT_EQ(app_->playlist.Entry(1), ProgramPath(plain));

  // Another scheme, a non-local host, text that is no URI, and an empty string are each refused.
  for (const char* uri : {"http://127.0.0.1/song.mp3", "file://otherhost/tmp/song.wav", "not a uri at all", ""}) {
    SCOPED_TRACE(uri);
    const QDBusMessage reply = client_->Call("OpenUri", {QString(uri)});
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.NotSupported");
    // The three songs opened above stay the only entries, so no refused URI touched the list.
    EXPECT_EQ(app_->playlist.Count(), 3);
  }
}

// gdbus, another implementation of the protocol, sees the wire types.
TEST_F(MprisTest, GdbusSeesTheTypesTheInterfaceDeclares) {
  client_->Call("OpenUri", {FileUri(Song("Singer - Song.wav"))});
  // Runs gdbus against the private bus and keeps the event loop turning until it exits, so the
  // service in this process can answer it.
  auto gdbus = [](const QStringList& args) {
    QProcess p;
    p.start("gdbus", QStringList{"call", "--address", QString::fromStdString(Bus().Address()), "--dest",
                                 kMprisService, "--object-path", kMprisObjectPath} + args);
    WaitFor([&] { return p.state() == QProcess::NotRunning; });
    return QString::fromUtf8(p.readAllStandardOutput());
  };
  const QString metadata = gdbus({"--method", "org.freedesktop.DBus.Properties.Get", kPlayerInterface, "Metadata"});
  // gdbus prints values in GVariant text form, so this checks the wire types: an object path, an
  // int64 length and an array of strings.
  EXPECT_TRUE(metadata.contains("'mpris:trackid': <objectpath '/org/htonal/track/")) << metadata.toStdString();
  EXPECT_TRUE(metadata.contains(QString("'mpris:length': <int64 %1>").arg(app_->player.state.lengthMs * 1000LL)))
      << metadata.toStdString();
  EXPECT_TRUE(metadata.contains("'xesam:artist': <['Singer']>")) << metadata.toStdString();
  EXPECT_TRUE(gdbus({"--method", "org.freedesktop.DBus.Properties.Get", kPlayerInterface, "Position"})
                  .startsWith("(<int64 "));

  // A method call from gdbus pauses the player just as one from Client does.
  gdbus({"--method", "org.mpris.MediaPlayer2.Player.PlayPause"});
  EXPECT_EQ(app_->player.state.playState, kStatePaused);
}

TEST(MprisWithoutBus, RegisteringDoesNothing) {
  CoreApp();
  AppContext app(AppPaths{"/opt/htonal/", "htonal", "/tmp/"}, CreateAudioDevice("null"));
  Mpris mpris(app, {});
  // A connection to a socket that does not exist never connects, so Register has nothing to
  // register on.
  const QDBusConnection none = QDBusConnection::connectToBus("unix:path=/nonexistent/htonal-bus", "no-bus");
  EXPECT_FALSE(mpris.Register(none));
  EXPECT_EQ(app.view.target, nullptr) << "the player's view is left alone";
  // Both callbacks of the MprisWindow given here are empty, so these calls only have to return.
  mpris.Raise();
  mpris.Quit();  // no window to call: nothing happens
  QCoreApplication::processEvents();
}

// The real program puts itself on the session bus at start and quits when asked.
TEST(MprisProgram, HtonalRegistersAtStartAndQuitsOnRequest) {
  CoreApp();
  ASSERT_FALSE(Bus().Address().empty());
  test::TempDir home;
  const std::string song = home.Write("Singer - Song.wav", test::SineWav(kSongMs, {440}));
  QProcess htonal;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Settings, runtime files and temporaries all go into the temporary home, away from the user's
  // real ones.
  for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "TMPDIR"}) env.insert(name, home.path().c_str());
  // The offscreen platform and the null sink let the real program run without a display or sound
  // hardware.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HTONAL_AUDIO_SINK", "null");
  env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(Bus().Address()));
  htonal.setProcessEnvironment(env);
  htonal.start(HTONAL_BINARY, {QString::fromStdString(song)});

  // A separate named connection, so these calls go across the daemon to the other process.
  QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(Bus().Address()), "program-client");
  // A first start on a busy machine builds GStreamer's registry: up to a minute.
  ASSERT_TRUE(WaitFor([&] { return bus.interface()->isServiceRegistered(kMprisService).value(); }, 60000))
      << htonal.readAllStandardError().toStdString();
  // The name must be owned by the very process started here.
  EXPECT_EQ(bus.interface()->servicePid(kMprisService).value(), static_cast<uint>(htonal.processId()));
  auto get = [&](const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(kMprisService, kMprisObjectPath, kPropertiesInterface, "Get");
    call << kPlayerInterface << name;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    // value(0) gives an invalid variant when the reply carries no arguments, so a failed Get
    // simply compares unequal.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
  };
  // The song given on the command line should start playing on its own.
  EXPECT_TRUE(WaitFor([&] { return get("PlaybackStatus").toString() == "Playing"; }));
  // The title comes from the name "Singer - Song.wav" without the artist and the extension.
  EXPECT_EQ(qdbus_cast<QVariantMap>(get("Metadata").value<QDBusArgument>()).value("xesam:title").toString(), "Song");

  bus.call(QDBusMessage::createMethodCall(kMprisService, kMprisObjectPath, kRootInterface, "Quit"), QDBus::Block,
           kCallTimeoutMs);
  // Quit must end the process normally with code 0 within 20 s, and the service name must then be
  // gone from the bus.
  EXPECT_TRUE(htonal.waitForFinished(20000)) << htonal.readAllStandardError().toStdString();
  EXPECT_EQ(htonal.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(htonal.exitCode(), 0);
  EXPECT_FALSE(bus.interface()->isServiceRegistered(kMprisService).value());
}

}  // namespace
}  // namespace htonal

#include "mpris_test.moc"

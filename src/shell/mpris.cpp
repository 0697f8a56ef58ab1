/*
 * Puts the player on the session bus under the MPRIS interface. Bus calls map to the same player
 * calls the window's buttons make. Register puts a ChangeWatch between the context's view relay
 * and the main window, so each property-changing view update also schedules one check on the next
 * event-loop turn. CheckChanges compares a fresh snapshot with the last one and signals only what
 * differs, plus Seeked after a jump within the same song. The destructor puts the old view back
 * and leaves the bus.
 */
#include "shell/mpris.h"

#include <QByteArray>
#include <QDBusError>
#include <QDBusMessage>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "authoring/editor_tags.h"
#include "lyrics/lyric_paths.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "playback/player_units.h"
#include "playback/playlist_commands.h"
#include "shell/mpris_adaptors.h"

namespace htonal {
namespace {

// The track id the interface reserves for no current track.
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
constexpr qlonglong kUsPerMs = 1000;

QString Text(std::string_view gbk) { return QString::fromStdString(GbkToUtf8(gbk)); }

// The local path a file URI names (GBK, absolute); "" for any other URI.
// Percent escapes are undone to bytes, so a name that is not UTF-8 survives;
// blanks and other characters left unescaped by the caller are taken as meant.
std::string LocalPathOf(const QString& uri) {
  // Only file URIs with no host or with localhost are taken.
  const QUrl url(uri, QUrl::TolerantMode);
  if (!url.isValid() || url.scheme() != QStringLiteral("file")) return "";
  if (!url.host().isEmpty() && url.host() != QStringLiteral("localhost")) return "";
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  // An empty or relative path is refused, and so is one holding a NUL, which would cut the path
  // short as a C string.
  if (bytes.isEmpty() || bytes[0] != '/' || bytes.contains('\0')) return "";
  // The bytes go through ProgramPath and are made absolute, like a command-line file.
  return AbsolutePath(ProgramPath(bytes.toStdString()));
}

QString FileUri(std::string_view gbkPath) {
  // The other direction: the GBK path goes back to a disk path and is percent-encoded for
  // xesam:url.
  return QUrl::fromLocalFile(QString::fromStdString(DiskPath(gbkPath))).toString(QUrl::FullyEncoded);
}

}  // namespace

QStringList MprisMimeTypes() {
  return {QStringLiteral("audio/mpeg"), QStringLiteral("audio/x-wav"), QStringLiteral("audio/wav"),
          QStringLiteral("audio/x-ms-wma"), QStringLiteral("audio/midi"), QStringLiteral("audio/x-midi")};
}

// Sits between the context's view relay and the main window: every change
// the player shows is passed on, and looked at once the player is done.
class Mpris::ChangeWatch : public PlayerView {
 public:
  ChangeWatch(Mpris& mpris, PlayerView* next) : next(next), mpris_(mpris) {}
  PlayerView* const next;  // the view the relay had before: the main window

  // Forward is used for updates that can change a property: play state, song, volume and the list.
  // Pass is used for updates that only reach the window, such as the thumb, the time text, mute
  // and the range.
  void SetPlayButtonText(std::string_view t) override { Forward([&](PlayerView& v) { v.SetPlayButtonText(t); }); }
  void MoveThumb(int32_t bar) override { Pass([&](PlayerView& v) { v.MoveThumb(bar); }); }
  void SetTimeText(std::string_view t) override { Pass([&](PlayerView& v) { v.SetTimeText(t); }); }
  void SetSongName(std::string_view n) override { Forward([&](PlayerView& v) { v.SetSongName(n); }); }
  // A seek repaints the window or restarts the position timer.
  void Repaint() override { Forward([](PlayerView& v) { v.Repaint(); }, true); }
  void StartPositionTimer() override { Forward([](PlayerView& v) { v.StartPositionTimer(); }, true); }
  void StopPositionTimer() override { Pass([](PlayerView& v) { v.StopPositionTimer(); }); }
  void ShowVolume(int32_t volume) override { Forward([&](PlayerView& v) { v.ShowVolume(volume); }); }
  void ShowMute(bool muted) override { Pass([&](PlayerView& v) { v.ShowMute(muted); }); }
  void ShowRange(int32_t s, int32_t e) override { Pass([&](PlayerView& v) { v.ShowRange(s, e); }); }
  void HideDownloadStrips() override { Pass([](PlayerView& v) { v.HideDownloadStrips(); }); }
  void FillPlaylist(int32_t select) override { Forward([&](PlayerView& v) { v.FillPlaylist(select); }); }
  void ScrollPlaylist(int32_t top) override { Pass([&](PlayerView& v) { v.ScrollPlaylist(top); }); }
  void RepaintPlaylist() override { Forward([](PlayerView& v) { v.RepaintPlaylist(); }); }
  // The window alone answers; with no window the top row is 0, as the relay gives.
  int32_t PlaylistTopRow() override { return next != nullptr ? next->PlaylistTopRow() : 0; }

 private:
  template <typename Call>
  void Pass(Call call) {
    if (next != nullptr) call(*next);
  }
  template <typename Call>
  void Forward(Call call, bool positionMayJump = false) {
    Pass(call);
    mpris_.ScheduleCheck(positionMayJump);
  }

  Mpris& mpris_;
};

// bus_ starts as a connection with an empty name and only becomes the real bus in Register. The
// adaptors are children of this object, and Register's ExportAdaptors publishes them.
Mpris::Mpris(AppContext& app, MprisWindow window)
    : app_(app), window_(std::move(window)), bus_(QString()) {
  new MprisRootAdaptor(this);
  new MprisPlayerAdaptor(this);
}

Mpris::~Mpris() {
  // Without a successful Register nothing was changed, so nothing is undone.
  if (!watch_) return;
  // Restored only while the relay still points at the watch; a target set since then is left
  // alone.
  if (app_.view.target == watch_.get()) app_.view.target = watch_->next;
  bus_.unregisterService(serviceName_);
  bus_.unregisterObject(kMprisObjectPath);
}

bool Mpris::Register(QDBusConnection bus) {
  // A second Register, or one on a bus that is not connected, fails and changes nothing.
  if (watch_ || !bus.isConnected()) return false;
  if (!bus.registerObject(kMprisObjectPath, this, QDBusConnection::ExportAdaptors)) return false;
  // A second player of the same name (another user's session on the same
  // bus, a test) takes the instance form the interface allows.
  QString name = kMprisService;
  if (!bus.registerService(name)) {
    // With process id 4242 the name becomes kMprisService + ".instance4242".
    name += QStringLiteral(".instance%1").arg(::getpid());
    if (!bus.registerService(name)) {
      // The object is removed again, so a failed Register leaves the bus as it was.
      bus.unregisterObject(kMprisObjectPath);
      return false;
    }
  }
  bus_ = bus;
  serviceName_ = name;
  // The watch takes the relay's current target as next, so the main window must be attached to
  // app_.view before Register for updates to reach it.
  watch_ = std::make_unique<ChangeWatch>(*this, app_.view.target);
  app_.view.target = watch_.get();
  // The baseline snapshot: the first check only reports what changed after registration.
  lastProperties_ = PlayerProperties();
  return true;
}

// Posted with this object as context, so the action is dropped if the object is destroyed first.
// An empty action posts nothing.
void Mpris::AtNextTurn(std::function<void()> action) {
  // The reply goes out before the window acts (a quit ends the event loop).
  if (action) QTimer::singleShot(0, this, std::move(action));
}

void Mpris::Raise() { AtNextTurn(window_.raise); }
void Mpris::Quit() { AtNextTurn(window_.quit); }

// ---- The player's methods: the calls of the window's buttons.

void Mpris::PlayPause() {
  // Only a playing song is paused; any other state goes through Play.
  if (app_.player.state.playState == kStatePlaying) {
    app_.player.TogglePause();
  } else {
    Play();
  }
}

void Mpris::Play() {
  Player& player = app_.player;
  if (player.state.open) {
    if (player.state.playState == kStatePaused) player.TogglePause();
    // A finished or never started song plays from its start, as the restart button does.
    if (player.state.playState == kStateFinished || player.state.playState == kStateIdle) {
      player.RestartAtStartMark();
    }
    return;
  }
  // With no open song, the playlist's current entry plays; entry 1 plays when the current index is
  // outside 1..Count.
  if (app_.playlist.Empty()) return;
  const int32_t current = app_.playlist.currentIndex;
  player.PlayEntry(current >= 1 && current <= app_.playlist.Count() ? current : 1);
}

void Mpris::Pause() {
  if (app_.player.state.playState == kStatePlaying) app_.player.TogglePause();
}

void Mpris::Stop() { app_.player.StopAndForget(); }
void Mpris::Next() { app_.player.PlayNext(); }
void Mpris::Previous() { app_.player.PlayPrevious(); }

void Mpris::Seek(qlonglong offsetUs) {
  if (!CanSeek()) return;
  // Both values are cut to whole milliseconds before being added, and a negative result is held at
  // 0: at 3 s an offset of -5 s seeks to 0.
  const qlonglong targetMs = std::max<qlonglong>(0, Position() / kUsPerMs + offsetUs / kUsPerMs);
  const int32_t lengthMs = app_.player.state.lengthMs;
  // Past the end the end-mark rule decides, as for a click at the bar's end.
  app_.player.SeekToBar(BarFromTime(static_cast<int32_t>(std::min<qlonglong>(targetMs, lengthMs)), lengthMs));
}

void Mpris::SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs) {
  // A request for any other track id, such as an earlier song's, is ignored.
  if (!CanSeek() || trackId != TrackId()) return;
  const int32_t lengthMs = app_.player.state.lengthMs;
  // Positions outside 0..length are ignored. The multiplication widens lengthMs to qlonglong, so
  // long songs do not overflow.
  if (positionUs < 0 || positionUs > lengthMs * kUsPerMs) return;
  app_.player.SeekToBar(BarFromTime(static_cast<int32_t>(positionUs / kUsPerMs), lengthMs));
}

bool Mpris::OpenUri(const QString& uri) {
  const std::string path = LocalPathOf(uri);
  if (path.empty()) {
    // An error reply is only possible during a bus call; a direct call just gets false.
    if (calledFromDBus()) {
      sendErrorReply(QDBusError::NotSupported, QStringLiteral("hTonal opens local files (file: URIs) only"));
    }
    return false;
  }
  // Handed to the same drop handling used for files dragged onto the window.
  DropFiles(app_.player, {path});
  return true;
}

// ---- Properties.

QString Mpris::PlaybackStatus() const {
  // A closed song reports Stopped, whatever playState holds.
  if (!app_.player.state.open) return QStringLiteral("Stopped");
  switch (app_.player.state.playState) {
    case kStatePlaying: return QStringLiteral("Playing");
    case kStatePaused: return QStringLiteral("Paused");
    default: return QStringLiteral("Stopped");
  }
}

// The path is cached per openCounter, so the playlist is read once for each opened song even if
// the current entry moves later. A closed song clears the path and sets the counter to -1.
const std::string& Mpris::SongPath() {
  const PlayerState& state = app_.player.state;
  if (!state.open) {
    songCounter_ = -1;
    songPath_.clear();
  } else if (songCounter_ != state.openCounter) {
    songCounter_ = state.openCounter;
    songPath_ = app_.playlist.CurrentPath();
  }
  return songPath_;
}

QDBusObjectPath Mpris::TrackId() {
  if (SongPath().empty()) return QDBusObjectPath(kNoTrack);
  // Built from openCounter, so reopening the same file still gives a new track id and a Metadata
  // change.
  return QDBusObjectPath(QStringLiteral("/org/htonal/track/%1").arg(songCounter_));
}

QVariantMap Mpris::Metadata() {
  QVariantMap metadata{{QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId())}};
  const std::string& path = SongPath();
  if (path.empty()) return metadata;
  const SongNames names = NamesFromAudioPath(path, app_.settings.fileNameContFlag);
  // Without a title from the name, the file's base name takes its place.
  const std::string title = names.title.empty() ? FileBaseName(path) : names.title;
  // Microseconds: 215000 ms gives 215000000.
  metadata.insert(QStringLiteral("mpris:length"), qlonglong{app_.player.state.lengthMs} * kUsPerMs);
  metadata.insert(QStringLiteral("xesam:title"), Text(title));
  // The interface defines xesam:artist as a list, hence the one-item list. The key is left out
  // when no artist was found.
  if (!names.artist.empty()) metadata.insert(QStringLiteral("xesam:artist"), QStringList{Text(names.artist)});
  metadata.insert(QStringLiteral("xesam:url"), FileUri(path));
  return metadata;
}

double Mpris::Volume() const { return app_.player.state.volume / 100.0; }

void Mpris::SetVolume(double volume) {
  // Values are clamped to 0..1 and rounded to an even step: 0.356 gives lround(17.8) = 18, times 2
  // = 36.
  if (std::isnan(volume)) return;
  // The player's volume moves in steps of 2 out of 100.
  app_.player.SetVolume(2 * static_cast<int32_t>(std::lround(std::clamp(volume, 0.0, 1.0) * 50)));
}

qlonglong Mpris::Position() const {
  const PlayerState& state = app_.player.state;
  if (!state.open) return 0;
  // Asked of the device on each call, and the reply is held within 0..lengthMs, so a reply past
  // the end gives the length.
  const int32_t ms = ReadTenMsReply(app_.device->SendString("Status AudioMCI Position").text);
  return std::clamp(ms, 0, state.lengthMs) * kUsPerMs;
}

bool Mpris::CanPlay() const { return app_.player.state.open || !app_.playlist.Empty(); }
bool Mpris::CanPause() const { return app_.player.state.open; }
// A song of zero length cannot be sought.
bool Mpris::CanSeek() const { return app_.player.state.open && app_.player.state.lengthMs > 0; }
bool Mpris::CanGoNext() const { return !app_.playlist.Empty(); }
bool Mpris::CanGoPrevious() const { return !app_.playlist.Empty(); }

// ---- Changes: looked at once the player's call is over, sent as one signal.

QVariantMap Mpris::PlayerProperties() {
  // Only these properties are compared. Position is left out, and its jumps go out as Seeked
  // instead.
  return {{QStringLiteral("PlaybackStatus"), PlaybackStatus()},
          {QStringLiteral("Metadata"), Metadata()},
          {QStringLiteral("Volume"), Volume()},
          {QStringLiteral("CanPlay"), CanPlay()},
          {QStringLiteral("CanPause"), CanPause()},
          {QStringLiteral("CanSeek"), CanSeek()},
          {QStringLiteral("CanGoNext"), CanGoNext()},
          {QStringLiteral("CanGoPrevious"), CanGoPrevious()}};
}

void Mpris::ScheduleCheck(bool positionMayJump) {
  // The jump flag accumulates until the check runs, so one jump among many calls is not lost. Only
  // the first call posts the timer.
  positionMayJump_ = positionMayJump_ || positionMayJump;
  if (checkPending_) return;
  checkPending_ = true;
  QTimer::singleShot(0, this, &Mpris::CheckChanges);
}

void Mpris::CheckChanges() {
  checkPending_ = false;
  // Read and cleared in one step.
  const bool jumped = std::exchange(positionMayJump_, false);
  QVariantMap now = PlayerProperties();
  QVariantMap changed;
  for (auto it = now.cbegin(); it != now.cend(); ++it) {
    if (lastProperties_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
  }
  // Metadata holds the track id, so it differs on every newly opened song.
  const bool newTrack = changed.contains(QStringLiteral("Metadata"));
  lastProperties_ = std::move(now);
  // Nothing is sent when nothing differs.
  if (!changed.isEmpty()) SendPropertiesChanged(changed);
  // A new song starts at its beginning; listeners read that from Metadata.
  if (jumped && !newTrack && app_.player.state.open) emit Seeked(Position());
}

void Mpris::SendPropertiesChanged(const QVariantMap& changed) {
  QDBusMessage signal = QDBusMessage::createSignal(kMprisObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("PropertiesChanged"));
  // The signal's arguments: the interface name, the changed values and an empty list of
  // invalidated names.
  signal << QString(kMprisPlayerInterface) << changed << QStringList();
  bus_.send(signal);
}

}  // namespace htonal

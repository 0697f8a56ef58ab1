// The player on the session bus as an MPRIS media player: service
// "org.mpris.MediaPlayer2.htonal", object /org/mpris/MediaPlayer2. Media keys,
// sound menus and panel widgets see what plays and drive it through the same
// player calls as the main window's buttons.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "shell/app_context.h"

namespace htonal {

inline constexpr const char* kMprisService = "org.mpris.MediaPlayer2.htonal";
inline constexpr const char* kMprisObjectPath = "/org/mpris/MediaPlayer2";
inline constexpr const char* kMprisPlayerInterface = "org.mpris.MediaPlayer2.Player";

// The audio types hTonal plays, as the desktop entry lists them.
QStringList MprisMimeTypes();

// What the bus may ask of the main window.
struct MprisWindow {
  std::function<void()> raise;
  std::function<void()> quit;  // as the window's close box
};

// A QDBusContext: the calls of its adaptors run in it, so OpenUri can answer
// with an error.
class Mpris : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  Mpris(AppContext& app, MprisWindow window);
  ~Mpris() override;
  Mpris(const Mpris&) = delete;
  Mpris& operator=(const Mpris&) = delete;

  // Exports the interfaces and takes the player's name on the bus; false,
  // with nothing changed, when there is no bus. The player's changes are
  // watched through the context's view relay, so register after the main
  // window has attached itself there.
  bool Register(QDBusConnection bus);

  // org.mpris.MediaPlayer2
  void Raise();
  void Quit();
  // org.mpris.MediaPlayer2.Player: the methods.
  void PlayPause();
  void Play();
  void Pause();
  void Stop();
  void Next();
  void Previous();
  void Seek(qlonglong offsetUs);
  void SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs);
  // A file URI plays as one dropped file does; any other URI is refused (an
  // error to a caller on the bus).
  bool OpenUri(const QString& uri);
  // Its properties.
  QString PlaybackStatus() const;
  QVariantMap Metadata();
  double Volume() const;
  void SetVolume(double volume);
  qlonglong Position() const;
  bool CanPlay() const;
  bool CanPause() const;
  bool CanSeek() const;
  bool CanGoNext() const;
  bool CanGoPrevious() const;

 signals:
  // The position jumped (a seek, by the bus or in the window).
  void Seeked(qlonglong positionUs);

 private:
  class ChangeWatch;

  QDBusObjectPath TrackId();
  // The path of the open song, taken when it opened: the playlist may lose
  // the entry while it plays.
  const std::string& SongPath();
  QVariantMap PlayerProperties();
  void ScheduleCheck(bool positionMayJump);
  void CheckChanges();
  void SendPropertiesChanged(const QVariantMap& changed);
  void AtNextTurn(std::function<void()> action);

  AppContext& app_;
  MprisWindow window_;
  QDBusConnection bus_;
  QString serviceName_;
  std::unique_ptr<ChangeWatch> watch_;
  QVariantMap lastProperties_;
  bool checkPending_ = false;
  bool positionMayJump_ = false;
  int64_t songCounter_ = -1;  // openCounter of the song whose path is kept
  std::string songPath_;
};

}  // namespace htonal

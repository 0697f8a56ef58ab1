// The main window: a 273 x 100 frameless skin of fixed-position labels (nine
// glyph buttons, the progress bar with its A-B strip, the volume strip, three
// icon toggles) and the playlist panel that widens it to 473. It shows the
// player (PlayerView), turns mouse, keys, drops and menu commands into calls
// of the logic, and opens the dialogs those commands need (CommandUi).
#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <string>

#include "shell/app_context.h"
#include "authoring/editor_actions.h"
#include "mainwin/command_dispatch.h"
#include "lyricwin/lyric_windows_host.h"
#include "lyricspace/space_lyric_tasks.h"
#include "mainwin/held_keys.h"
#include "ui/lyric_tip.h"
#include "mainwin/main_layout.h"
#include "mainwin/main_menu.h"
#include "mainwin/playlist_box.h"
#include "ui/skin_icons.h"

namespace htonal {

class MainWindow : public QWidget, public PlayerView, public CommandUi, public DownloadProgressView {
  Q_OBJECT
 public:
  // The window's initialisation: start values, the settings, the controls, the
  // playlist and the command line's file (GBK, "" for none).
  MainWindow(AppContext& app, SettingsEnvironment& environment, const std::string& commandLineFile);
  ~MainWindow() override;

  // A path handed over by a second instance.
  void ReceiveHandOver(const std::string& gbkPath);
  void SetListShown(bool shown);
  // Moves the window, kept on the screen.
  void MoveWindowTo(QPoint topLeft);

  // PlayerView
  void SetPlayButtonText(std::string_view text) override;
  void MoveThumb(int32_t bar) override;
  void SetTimeText(std::string_view text) override;
  void SetSongName(std::string_view name) override;
  void Repaint() override { update(); }
  void StartPositionTimer() override { positionTimer_.start(); }
  void StopPositionTimer() override { positionTimer_.stop(); }
  void ShowVolume(int32_t volume) override;
  void ShowMute(bool muted) override;
  void ShowRange(int32_t startMark, int32_t endMark) override;
  void HideDownloadStrips() override;
  void FillPlaylist(int32_t selectIndex) override;
  void ScrollPlaylist(int32_t topIndex) override;
  int32_t PlaylistTopRow() override;
  void RepaintPlaylist() override;

  // CommandUi
  std::vector<std::string> ChooseAudioFiles(bool multi) override;
  std::string ChooseLyricFile() override;
  std::string ChooseFolder(std::string_view prompt, std::string_view initialFolder) override;
  void ShowLoopColour(bool loop) override;
  void ApplyTopmost(bool on) override;
  void CloseMainWindow() override { close(); }
  void OpenLyricEditor() override;
  void OpenLyricBrowser() override;
  void OpenLoginWindow() override;
  void OpenUpdateWindow() override;
  void OpenHelpWindow() override;
  void OpenSearchWindow(int16_t mode) override;
  void OpenUploadWindow() override;
  void RateLyric(bool good) override;

  // DownloadProgressView: the background lyric fetch.
  void ShowDownloadProgress(int32_t width) override;
  void EndDownloadProgress() override;
  void StartLyricShowTimer() override { lyricShowTimer_.start(); }

  // The controls, for the tests and the lyric windows.
  QLabel* Button(layout::ButtonId id) const { return buttons_[id]; }
  QLabel* Label(layout::LabelId id) const { return labels_[id]; }
  QLabel* Icon(layout::IconId id) const { return icons_[id]; }
  QLabel* HoverLine(int i) const { return hoverLines_[i]; }
  PlaylistBox* PlaylistPanel() const { return playlistBox_; }
  PopupMenus& Menus() { return *menus_; }
  LyricWindowsHost& LyricWindowsOf() { return *lyricWindows_; }
  const QTimer& PositionTimer() const { return positionTimer_; }
  // The background lyric fetch: its two 4-pixel strips, its one-shot timer
  // that shows the fetched lyric, the fetch itself; and the rating.
  QLabel* DownloadStrip(int i) const { return downloadStrips_[i]; }
  const QTimer& LyricShowTimer() const { return lyricShowTimer_; }
  SongLyricFetcher& SongLyricFetcherOf() { return *songLyricFetcher_; }
  const LyricRating& Rating() const { return rating_; }
  // Which bitmap each toggle shows now.
  SkinIcon SoundBitmap() const { return soundBitmap_; }
  SkinIcon LyricBitmap() const { return lyricBitmap_; }
  SkinIcon ListBitmap() const { return listBitmap_; }
  // The main menu's preparation, as on right button down.
  void PrepareMainMenu();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Construction (main_window.cpp).
  void CreateControls();
  QLabel* MakeLabel(const layout::Box& box, layout::Rgb background);
  void SetIcon(layout::IconId id, SkinIcon bitmap);
  void ApplyRegion();
  // What the player's indicators show when a tool window plays a song.
  EditorHost PlayerIndicators();

  // Input (main_window_input.cpp).
  bool OnButton(int id, QEvent* event);
  bool OnThumb(QEvent* event);
  bool OnBar(QObject* watched, QEvent* event);
  bool OnVolume(QObject* watched, QEvent* event);
  bool OnIcon(layout::IconId id, QEvent* event);
  bool OnMover(QEvent* event);
  bool OnStill(QEvent* event);
  void RunButton(int id);
  void ShowHoverFrame(const QWidget* button, bool pressed);
  void HideHoverFrame();
  void BeginWindowMove(QPoint globalPos);
  int ClientX(QPoint globalPos) const;

  AppContext& app_;
  std::array<QLabel*, 4> hoverLines_{};
  std::array<QLabel*, layout::kButtonCount> buttons_{};
  PlaylistBox* playlistBox_ = nullptr;
  std::array<QLabel*, layout::kIconCount> icons_{};
  std::array<QLabel*, layout::kLabelCount> labels_{};
  std::array<QLabel*, 2> downloadStrips_{};
  std::unique_ptr<PopupMenus> menus_;
  std::unique_ptr<LyricTip> lyricTip_;
  std::unique_ptr<LyricWindowsHost> lyricWindows_;
  QTimer positionTimer_;
  QTimer lyricShowTimer_;
  std::unique_ptr<SongLyricFetcher> songLyricFetcher_;
  LyricRating rating_;
  SkinIcon soundBitmap_ = SkinIcon::kSound, lyricBitmap_ = SkinIcon::kLyric, listBitmap_ = SkinIcon::kList;
  bool loopColour_ = false;

  // Mouse state: a window move, a knob drag, the grab offset.
  bool moving_ = false;
  QPoint moveOffset_;
  bool knobDragging_ = false;
  int grabOffset_ = 0;
  bool ctrlMarkPending_ = false;
  HeldKeys heldKeys_;
  bool closed_ = false;
};

}  // namespace htonal

/*
 * Builds the frameless main window from the layout tables and serves as the player's view and
 * command interface for the shared AppContext. The constructor resets the player state and loads
 * saved state, creates the labels, then hooks the lyric tip, lyric window host, menus, timers and
 * lyric fetcher into app_. The destructor unhooks from app_ only the pointers that still name this
 * window's objects. The PlayerView methods move and resize labels by the layout's bar and volume
 * offsets, and the CommandUi methods open dialogs and windows parented to this window.
 */
#include "mainwin/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

#include <algorithm>

#include "authoring/lyric_browser_window.h"
#include "authoring/lyric_editor_window.h"
#include "lyricspace/login_window.h"
#include "lyricspace/search_window.h"
#include "lyricspace/upload_window.h"
#include "ui/dialogs.h"
#include "mainwin/window_rules.h"
#include "playback/playlist_commands.h"
#include "shell/help_window.h"
#include "shell/update_window.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

using namespace layout;

QColor Colour(Rgb c) { return QColor(c.r, c.g, c.b); }

void Paint(QWidget* w, Rgb background) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, Colour(background));
  pal.setColor(QPalette::WindowText, Colour(kWhite));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

QRegion RoundedRegion(const QRect& r) {
  QPainterPath path;
  // kCornerEllipse is an ellipse size, so halving it gives the corner radii: 5.5 pixels for 11.
  path.addRoundedRect(QRectF(r), kCornerEllipse / 2.0, kCornerEllipse / 2.0);
  return QRegion(path.toFillPolygon().toPolygon());
}

}  // namespace

MainWindow::MainWindow(AppContext& app, SettingsEnvironment& environment, const std::string& commandLineFile)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint),
      app_(app) {
  setWindowTitle(Q(Gbk(kTitle)));
  setWindowIcon(AppIcon());
  setFixedSize(kWindowWidth, kWindowHeight);
  Paint(this, kBackground);
  setFont(SongFont(14));
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  // The skin's tips (buttons, song name, bar time, playlist rows) show while
  // another window is active too: a player sits beside the user's work.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centres the window on the primary screen; MoveWindowTo's clamping is not applied here.
    move(screen->geometry().center() - QPoint(kWindowWidth / 2, kWindowHeight / 2));
  }
  ApplyRegion();

  // Start values: volume 60, list hidden, lyric window shown, no current song.
  app_.player.state = PlayerState{};
  app_.listShown = false;
  app_.lyricWindowShown = true;
  app_.playlist.currentIndex = 0;
  app_.LoadState(environment);

  CreateControls();
  app_.view.target = this;
  // The tip hangs from the lyric icon, so it must be created after CreateControls. The lambda lets
  // it read moving_ at each frame.
  lyricTip_ = std::make_unique<LyricTip>(icons_[kLyricIcon], [this] { return moving_; });
  // The host keeps a reference to the tip, which therefore has to exist first.
  lyricWindows_ = std::make_unique<LyricWindowsHost>(app_, *lyricTip_);
  app_.lyricWindows = lyricWindows_.get();
  app_.topmost = true;  // the flag the window was created with
  menus_ = std::make_unique<PopupMenus>(
      this, [this](int id) { DispatchMainCommand(app_, *this, id); },
      [this](int id) { DispatchPlaylistCommand(app_, *this, id); });

  // Each tick of positionTimer_ calls Player::Tick every 100 ms while the timer runs.
  // lyricShowTimer_ opens the lyric window once, 100 ms after it is started.
  positionTimer_.setInterval(100);
  connect(&positionTimer_, &QTimer::timeout, this, [this] { app_.player.Tick(); });
  lyricShowTimer_.setSingleShot(true);
  lyricShowTimer_.setInterval(100);
  connect(&lyricShowTimer_, &QTimer::timeout, this, [this] { app_.OpenLyricWindow(); });
  songLyricFetcher_ = std::make_unique<SongLyricFetcher>(app_, *this);
  app_.songLyricFetch = songLyricFetcher_.get();

  if (!app_.playlist.Empty()) FillPlaylist(0);
  if (!commandLineFile.empty()) PlayHandedPath(app_.player, commandLineFile);
}

MainWindow::~MainWindow() {
  // Only pointers that still name this window's objects are cleared, so anything installed in app_
  // elsewhere stays.
  if (app_.view.target == this) app_.view.target = nullptr;
  if (app_.lyricWindows == lyricWindows_.get()) app_.lyricWindows = nullptr;
  if (app_.songLyricFetch == songLyricFetcher_.get()) app_.songLyricFetch = nullptr;
}

QLabel* MainWindow::MakeLabel(const Box& box, Rgb background) {
  auto* label = new QLabel(this);
  label->setGeometry(box.x, box.y, box.w, box.h);
  Paint(label, background);
  // Every label passes its events through this window's event filter.
  label->installEventFilter(this);
  return label;
}

void MainWindow::CreateControls() {
  std::vector<QWidget*> creationOrder;
  for (int i = 0; i < 4; ++i) {
    hoverLines_[i] = MakeLabel({-50, -50, i % 2 ? 1 : 16, i % 2 ? 16 : 1}, i < 2 ? kWhite : kBlack);
    hoverLines_[i]->hide();
    // The frame lies on the button's edge pixels: clicks there are the button's.
    hoverLines_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    creationOrder.push_back(hoverLines_[i]);
  }
  for (int i = 0; i < kButtonCount; ++i) {
    buttons_[i] = MakeLabel(kButtons[i].box, kButtonFace);
    buttons_[i]->setText(Q(Gbk(kButtons[i].glyph)));
    buttons_[i]->setAlignment(Qt::AlignCenter);
    buttons_[i]->setToolTip(Q(Gbk(kButtons[i].tip)));
    creationOrder.push_back(buttons_[i]);
  }
  playlistBox_ = new PlaylistBox(app_.playlist, this);
  playlistBox_->setGeometry(kPlaylistBox.x, kPlaylistBox.y, kPlaylistBox.w, kPlaylistBox.h);
  playlistBox_->installEventFilter(this);
  playlistBox_->hide();
  connect(playlistBox_, &PlaylistBox::RowActivated, this, [this](int32_t row) { PlayRow(app_.player, row); });
  connect(playlistBox_, &PlaylistBox::MenuRequested, this, [this](const QPoint& at) { menus_->playlistMenu().popup(at); });
  creationOrder.push_back(playlistBox_);
  for (int i = 0; i < kIconCount; ++i) {
    icons_[i] = MakeLabel(kIcons[i], kBackground);
    creationOrder.push_back(icons_[i]);
  }
  icons_[kAppIcon]->setPixmap(SkinPixmap(SkinIcon::kApp));
  SetIcon(kSoundIcon, app_.player.state.muted ? SkinIcon::kMute : SkinIcon::kSound);
  SetIcon(kLyricIcon, SkinIcon::kLyric);
  SetIcon(kListIcon, SkinIcon::kList);
  for (int i = 0; i < kLabelCount; ++i) {
    labels_[i] = MakeLabel(kLabels[i].box, kLabels[i].background);
    creationOrder.push_back(labels_[i]);
  }
  labels_[kTitleLabel]->setText(Q(Gbk(kTitle)));
  labels_[kSongNameLabel]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  labels_[kTimeLabel]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Mouse tracking lets these bars receive moves with no button held.
  for (QLabel* bar : {labels_[kTrackLabel], labels_[kRangeLabel], labels_[kFrameLabel]}) bar->setMouseTracking(true);
  for (int i = 0; i < 2; ++i) {
    downloadStrips_[i] = MakeLabel(kDownloadStrips[i], kDownloadColours[i]);
    downloadStrips_[i]->hide();
    creationOrder.push_back(downloadStrips_[i]);
  }
  // The first created lies on top.
  for (auto it = creationOrder.rbegin(); it != creationOrder.rend(); ++it) (*it)->raise();
  // Places the volume knob and fill for the volume LoadState brought in.
  ShowVolume(app_.player.state.volume);
}

void MainWindow::SetIcon(IconId id, SkinIcon bitmap) {
  icons_[id]->setPixmap(SkinPixmap(bitmap));
  // Remembers which bitmap each icon shows.
  if (id == kSoundIcon) soundBitmap_ = bitmap;
  if (id == kLyricIcon) lyricBitmap_ = bitmap;
  if (id == kListIcon) listBitmap_ = bitmap;
}

void MainWindow::ApplyRegion() {
  QRegion region = RoundedRegion(QRect(0, 0, kWindowWidth, kWindowHeight));
  // With the list shown, the mask adds the second panel. The two columns between x 273 and 275
  // stay outside both panels.
  if (app_.listShown) region += RoundedRegion(QRect(kListPanel.x, kListPanel.y, kListPanel.w, kListPanel.h));
  setMask(region);
}

void MainWindow::SetListShown(bool shown) {
  app_.listShown = shown;
  setFixedSize(shown ? kWindowWidthWithList : kWindowWidth, kWindowHeight);
  ApplyRegion();
  playlistBox_->setVisible(shown);
  SetIcon(kListIcon, shown ? SkinIcon::kNoList : SkinIcon::kList);
  if (!shown) return;
  Playlist& list = app_.playlist;
  // The playlist first learns the box's present top row, then ScrollToCurrent works from it. The
  // box rows count from 0 and the playlist from 1, hence currentIndex - 1.
  list.topIndex = playlistBox_->TopIndex();
  list.ScrollToCurrent();
  playlistBox_->setCurrentRow(list.currentIndex - 1);
  playlistBox_->ScrollToTop(list.topIndex);
}

void MainWindow::MoveWindowTo(QPoint topLeft) {
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  QRect g = s ? s->geometry() : QRect(0, 0, 1 << 20, 1 << 20);
  // The screen bottom passed is exclusive, hence the + 1; without any screen a very large area is
  // assumed.
  Point p = ClampWindowPosition({topLeft.x(), topLeft.y()}, height(), g.left(), g.top(), g.bottom() + 1);
  move(p.x, p.y);
}

void MainWindow::ReceiveHandOver(const std::string& gbkPath) { PlayHandedPath(app_.player, gbkPath); }

// PlayerView

void MainWindow::SetPlayButtonText(std::string_view text) { buttons_[kPlayButton]->setText(Q(text)); }

// Example: bar 100 puts the thumb at x 111.
void MainWindow::MoveThumb(int32_t bar) { labels_[kThumbLabel]->move(kThumbLeft + bar, kLabels[kThumbLabel].box.y); }

void MainWindow::SetTimeText(std::string_view text) { labels_[kTimeLabel]->setText(Q(text)); }

void MainWindow::SetSongName(std::string_view name) {
  labels_[kSongNameLabel]->setText(Q(name));
  labels_[kSongNameLabel]->setToolTip(Q(SongNameTip(name)));
}

void MainWindow::ShowVolume(int32_t volume) {
  // The volume is halved: 60 gives knob x 220 and fill width 30.
  labels_[kKnobLabel]->move(kVolumeLeft + volume / 2, kLabels[kKnobLabel].box.y);
  labels_[kVolumeFillLabel]->resize(volume / 2, kLabels[kVolumeFillLabel].box.h);
}

void MainWindow::ShowMute(bool muted) { SetIcon(kSoundIcon, muted ? SkinIcon::kMute : SkinIcon::kSound); }

void MainWindow::ShowRange(int32_t startMark, int32_t endMark) {
  // Example: marks 20 and 120 give a strip at x 36, 100 pixels wide.
  labels_[kRangeLabel]->setGeometry(kBarLeft + startMark, kLabels[kRangeLabel].box.y, endMark - startMark,
                                    kLabels[kRangeLabel].box.h);
}

void MainWindow::HideDownloadStrips() {
  // The song closes: what its fetch brings belongs to no song now.
  if (songLyricFetcher_) songLyricFetcher_->Cancel();
  EndDownloadProgress();
}

void MainWindow::ShowDownloadProgress(int32_t width) {
  const Box& strip = kDownloadStrips[0];
  // The width is clamped to the second strip's 16 pixels. Strip 0 was created first, so it lies on
  // top of strip 1.
  downloadStrips_[0]->resize(std::clamp(width, 0, kDownloadStrips[1].w), strip.h);
  for (QLabel* s : downloadStrips_) s->show();
}

void MainWindow::EndDownloadProgress() {
  for (QLabel* strip : downloadStrips_) strip->hide();
}

void MainWindow::FillPlaylist(int32_t selectIndex) { playlistBox_->Fill(selectIndex); }

void MainWindow::ScrollPlaylist(int32_t topIndex) { playlistBox_->ScrollToTop(topIndex); }

int32_t MainWindow::PlaylistTopRow() { return playlistBox_->TopIndex(); }

void MainWindow::RepaintPlaylist() { playlistBox_->viewport()->update(); }

// CommandUi

std::vector<std::string> MainWindow::ChooseAudioFiles(bool multi) {
  return ChooseAudioFilesDialog(this, app_.settings.audioFileInitPath, multi);
}

std::string MainWindow::ChooseLyricFile() {
  return PickLyricFile(this, LyricPickPurpose::kAssociate, app_.settings.lyricFileFindPath);
}

std::string MainWindow::ChooseFolder(std::string_view prompt, std::string_view initialFolder) {
  return BrowseForFolder(this, nullptr, prompt, initialFolder);
}

EditorHost MainWindow::PlayerIndicators() {
  return {[this](bool loop) { ShowLoopColour(loop); }, [this] { SetIcon(kLyricIcon, SkinIcon::kLyric); }};
}

void MainWindow::OpenLyricEditor() { OpenLyricEditorWindow(app_, this, PlayerIndicators()); }

void MainWindow::OpenLyricBrowser() { RunLyricBrowser(app_, this); }

void MainWindow::OpenLoginWindow() { RunLoginWindow(app_, this); }

void MainWindow::OpenUpdateWindow() { RunUpdateWindow(app_, this); }

void MainWindow::OpenHelpWindow() { RunHelpWindow(app_, this); }

void MainWindow::OpenSearchWindow(int16_t mode) {
  // Mode 1 opens the download search; any other value opens the import search.
  RunSearchWindow(app_, this, mode == 1 ? SearchMode::kDownload : SearchMode::kImport);
}

void MainWindow::OpenUploadWindow() { RunUploadWindow(app_, this, PlayerIndicators()); }

void MainWindow::RateLyric(bool good) { rating_.Rate(app_, good); }

void MainWindow::ShowLoopColour(bool loop) {
  loopColour_ = loop;
  Paint(labels_[kRangeLabel], loop ? kRangeRed : kRangePink);
}

void MainWindow::ApplyTopmost(bool on) {
  // Changing a window flag hides a visible window in Qt, so it is shown again if it was visible.
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (visible) show();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // closed_ makes the shutdown run only once, even if close events repeat; the event is still
  // accepted each time.
  if (!closed_) {
    closed_ = true;
    positionTimer_.stop();
    app_.Shutdown();
  }
  event->accept();
}

void MainWindow::PrepareMainMenu() {
  const LyricDocument& doc = app_.lyrics.document;
  // Gathers every state the menu items depend on into MenuInputs, and applies the preparation
  // computed from them to the menus.
  MenuInputs in{app_.player.state, app_.playlist};
  in.lyricLoaded = doc.loaded != 0;
  in.offsetMs = doc.offsetMs;
  in.lyricMode = app_.LyricMode();
  in.connected = app_.IsConnected();
  in.lyricFromSpace = !app_.pendingRatingName.empty();
  in.loggedIn = app_.account.loggedIn != 0;
  in.useRegistry = app_.settings.useRegistryFlag != 0;
  in.autoRun = app_.settings.autoRunFlag != 0;
  in.topmost = app_.topmost;
  in.fileNameOrder = app_.settings.fileNameContFlag;
  menus_->Prepare(htonal::PrepareMainMenu(in));
}

}  // namespace htonal

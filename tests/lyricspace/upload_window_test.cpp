// The upload window, driven offscreen: its layout, the names taken from the
// audio file's name, "试听" on the shared player, and uploads against a real
// lyric space, also when the window closes while its worker waits.
#include "lyricspace/upload_window.h"

#include <memory>

#include "lyricspace/space_window_fixture.h"
#include "platform/file_system.h"
#include "ui/balloon_tip.h"
#include "ui/flat_button.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

using test::G;

// Expected texts are UTF-8 literals, and QString comparisons need them decoded.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The file dialogs answered by the test.
class AnsweringUploadWindow : public UploadWindow {
 public:
  using UploadWindow::UploadWindow;
  // Paths handed out by the overridden dialogs; an empty one stands for a dialog that chose
  // nothing.
  std::string audio, lyric;

 protected:
  std::string AskAudioFile() override { return audio; }
  std::string AskLyricFile() override { return lyric; }
};

// SetUp logs "vekauser" in with 5 points, the values that the window's info labels show.
class UploadWindowTest : public ::testing::Test, public test::SpaceWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(space.failure(), "");
    LogIn("vekauser", 5);
  }
  // The window with both files chosen.
  std::unique_ptr<AnsweringUploadWindow> Open(const std::string& audio, const std::string& lyric) {
    // The clicks make the window call AskAudioFile and AskLyricFile, which return the preset paths
    // and fill the path fields, as well as artist and title from the audio name.
    auto w = std::make_unique<AnsweringUploadWindow>(*app, host_);
    w->audio = audio;
    w->lyric = lyric;
    w->show();
    QTest::mouseClick(w->ChooseAudioButton(), Qt::LeftButton);
    QTest::mouseClick(w->ChooseLyricButton(), Qt::LeftButton);
    return w;
  }
  // Returns once the worker has ended, failing the assertion if it has not ended within
  // kOperationLimitMs.
  void Upload(UploadWindow& w) {
    QTest::mouseClick(w.UploadButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Busy(); }, test::kOperationLimitMs));
  }
  // Each call rewrites the same "mine.lrc" and returns its program path.
  std::string Lyric(const std::string& text) { return ProgramPath(dir.Write("mine.lrc", text)); }

  std::vector<bool> loopColours_;
  int lyricIcons_ = 0;
  // The host's callbacks record each loop-colour change and count each lyric-icon request.
  EditorHost host_{[this](bool loop) { loopColours_.push_back(loop); }, [this] { ++lyricIcons_; }};
};

TEST_F(UploadWindowTest, ControlsWhereTheyBelong) {
  UploadWindow w(*app, host_);
  w.show();
  EXPECT_EQ(w.windowTitle(), S("上传歌词"));
  EXPECT_EQ(w.size(), QSize(557, 180));
  EXPECT_EQ(w.InfoLabel(0)->text(), S("欢迎：vekauser"));
  EXPECT_EQ(w.InfoLabel(0)->geometry(), QRect(12, 12, 114, 14));
  EXPECT_EQ(w.InfoLabel(1)->text(), S("可用点数：5"));
  EXPECT_EQ(w.InfoLabel(1)->geometry(), QRect(136, 12, 114, 14));
  EXPECT_EQ(w.ChooseAudioButton()->text(), S("选择音频文件"));
  EXPECT_EQ(w.ChooseAudioButton()->geometry(), QRect(12, 33, 104, 24));
  EXPECT_EQ(w.ChooseLyricButton()->text(), S("选择歌词文件"));
  EXPECT_EQ(w.ChooseLyricButton()->geometry(), QRect(12, 97, 104, 24));
  EXPECT_EQ(w.AudioPathField()->geometry(), QRect(120, 37, 424, 16));
  EXPECT_EQ(w.LyricPathField()->geometry(), QRect(120, 101, 424, 16));
  const std::array<const char*, 3> captions = {"歌手", "曲名", "秒数"};
  const std::array<QRect, 3> captionBoxes = {QRect(12, 69, 30, 14), QRect(209, 69, 30, 14), QRect(479, 69, 30, 14)};
  const std::array<QRect, 3> edits = {QRect(42, 68, 147, 16), QRect(239, 68, 219, 16), QRect(509, 68, 35, 16)};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(w.Caption(i)->text(), S(captions[i])) << i;
    EXPECT_EQ(w.Caption(i)->geometry(), captionBoxes[i]) << i;
    EXPECT_EQ(w.Edit(i)->geometry(), edits[i]) << i;
  }
  EXPECT_EQ(w.SwapIcon()->geometry(), QRect(191, 68, 20, 16));
  const std::array<QPushButton*, 3> buttons = {w.ListenButton(), w.UploadButton(), w.CancelButton()};
  const std::array<const char*, 3> texts = {"试听", "上传", "取消"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(buttons[i]->text(), S(texts[i])) << i;
    // The three buttons sit 128 px apart, at x = 98, 226 and 354.
    EXPECT_EQ(buttons[i]->geometry(), QRect(98 + 128 * i, 142, 80, 24)) << i;
  }
  EXPECT_EQ(w.Strip(0)->geometry(), QRect(234, 127, 0, 8));
  EXPECT_EQ(w.Strip(1)->geometry(), QRect(234, 127, 64, 8));
  EXPECT_FALSE(w.Strip(1)->isVisible());
  EXPECT_EQ(w.Balloon()->AnchorPoint(), w.UploadButton()->mapToGlobal(QPoint(40, 24))) << "messages hang from 上传";

  w.Edit(0)->setText(S("七里香"));
  w.Edit(1)->setText(S("周杰伦"));
  QTest::mouseClick(w.SwapIcon(), Qt::LeftButton);
  EXPECT_EQ(w.Edit(0)->text(), S("周杰伦"));
  EXPECT_EQ(w.Edit(1)->text(), S("七里香"));
  // The seconds edit keeps only digits, so "2x99" becomes "299".
  QTest::keyClicks(w.Edit(2), "2x99");
  EXPECT_EQ(w.Edit(2)->text(), "299");
}

TEST_F(UploadWindowTest, TheAudioFileNamesArtistAndTitle) {
  struct Case {
    const char* file;
    int16_t order;
    const char* artist;
    const char* title;
  } cases[] = {
      {"周杰伦 - 七里香.mp3", 0, "周杰伦", "七里香"},
      {"七里香_周杰伦.mp3", 1, "周杰伦", "七里香"},
      {"七里香.wav", 0, "", "七里香"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Order 0 reads "artist - title", and order 1 reads "title_artist"; a name with no separator
    // leaves the artist empty.
    app->settings.fileNameContFlag = c.order;
    AnsweringUploadWindow w(*app, host_);
    w.audio = Song(c.file);
    w.show();
    // Choosing an audio file clears the seconds edit, so "12" must be gone afterwards.
    w.Edit(2)->setText("12");
    QTest::mouseClick(w.ChooseAudioButton(), Qt::LeftButton);
    EXPECT_EQ(w.Edit(0)->text(), S(c.artist));
    EXPECT_EQ(w.Edit(1)->text(), S(c.title));
    EXPECT_EQ(w.Edit(2)->text(), "");
    EXPECT_EQ(w.AudioPathField()->text(), Q(w.audio));
  }
}

TEST_F(UploadWindowTest, ListeningPlaysTheSongFromTheFrontWithTheChosenLyric) {
  const std::string audio = Song("周杰伦 - 七里香.mp3");
  PlayerState& player = app->player.state;
  // Loop, partial play, the marks and another playlist entry are set so that listening can be seen
  // to reset them.
  player.mode.loopPlay = true;
  player.mode.partialPlay = true;
  player.startMark = 10;
  player.endMark = 100;
  app->lyricWindowShown = false;
  app->playlist.AddToFront(Song("other.mp3"));

  // Without both files nothing happens.
  auto w = Open(audio, "");
  QTest::mouseClick(w->ListenButton(), Qt::LeftButton);
  // Take returns and clears the recorded device commands, so an empty result means nothing was
  // sent to the device.
  EXPECT_TRUE(device->Take().empty());
  EXPECT_FALSE(player.open);

  w = Open(audio, Lyric("[00:01.00]try it"));
  EXPECT_EQ(w->LyricPathField()->text(), Q(w->lyric));
  QTest::mouseClick(w->ListenButton(), Qt::LeftButton);
  const std::vector<std::string> commands = device->Take();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "Play AudioMCI"), commands.end());
  EXPECT_TRUE(player.open);
  EXPECT_EQ(player.playState, kStatePlaying);
  EXPECT_FALSE(player.mode.loopPlay);
  EXPECT_FALSE(player.mode.partialPlay);
  EXPECT_FALSE(player.mode.listPlay);
  EXPECT_EQ(player.startMark, 0);
  EXPECT_EQ(player.endMark, 240);
  EXPECT_EQ(loopColours_, (std::vector<bool>{false}));
  // The song goes in after other.mp3, at index 1, and becomes the current entry.
  EXPECT_EQ(app->playlist.Entry(1), audio);
  EXPECT_EQ(app->playlist.currentIndex, 1);
  EXPECT_EQ(w->Edit(2)->text(), "183") << "the length heard, in whole seconds";
  EXPECT_EQ(app->lyrics.document.loaded, 1);
  EXPECT_EQ(app->lyrics.document.Text(2).displayText, "try it");
  EXPECT_TRUE(app->lyricWindowShown);
  EXPECT_EQ(lyricIcons_, 1);
  EXPECT_EQ(lyricWindows.shown, (std::vector<int32_t>{app->LyricMode()}));
}

TEST_F(UploadWindowTest, TheSameLyricCannotBeUploadedTwice) {
  auto w = Open(Song("周杰伦 - 七里香.mp3"), Lyric("[00:01.00]try it"));
  w->Edit(2)->setText("299");
  // The first upload writes the lyric and a new counter file of 0-0-0 under "ulrc/artist - title -
  // seconds - user".
  Upload(*w);
  EXPECT_TRUE(w->Balloon()->isVisible());
  EXPECT_EQ(w->Balloon()->text(), S("上传成功！"));
  EXPECT_FALSE(w->Strip(0)->isVisible());
  EXPECT_TRUE(w->UploadButton()->isEnabled());
  const std::string name = G("ulrc/周杰伦 - 七里香 - 299 - vekauser");
  EXPECT_EQ(space.FileBytes(name + ".lrc"), "[00:01.00]try it");
  EXPECT_EQ(space.FileBytes(name + ".vek"), "0-0-0");

  Upload(*w);
  EXPECT_EQ(w->Balloon()->text(), S("您上传的歌词文件已存在！"));

  // An empty edit: nothing happens, the message stays.
  w->Edit(2)->clear();
  // With the seconds edit empty no worker starts, so the window is not busy and the previous
  // message stays.
  QTest::mouseClick(w->UploadButton(), Qt::LeftButton);
  EXPECT_FALSE(w->Busy());
  EXPECT_EQ(w->Balloon()->text(), S("您上传的歌词文件已存在！"));
}

TEST_F(UploadWindowTest, ClosingWhileTheServerIsSilentTouchesNothingAfterwards) {
  const std::string audio = Song("周杰伦 - 七里香.mp3");
  const std::string lyric = Lyric("[00:01.00]try it");
  // The untouched check gets null once the window has been destroyed, so the balloon is checked
  // only on kept windows: a kept window must show no message from the abandoned upload.
  test::CheckClosingWhileWorking<AnsweringUploadWindow>(
      *app, {.open = [&] { return Open(audio, lyric); },
             .start = [](AnsweringUploadWindow& w) {
               // The seconds edit is filled because with it empty the click starts nothing.
               w.Edit(2)->setText("299");
               QTest::mouseClick(w.UploadButton(), Qt::LeftButton);
             },
             .untouched = [](AnsweringUploadWindow* w) {
               if (w != nullptr) {
                 EXPECT_EQ(w->Balloon()->text(), "");
               }
             }});
}

}  // namespace
}  // namespace htonal

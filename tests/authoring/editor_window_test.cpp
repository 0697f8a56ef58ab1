// The lyric editor driven as a user would: typing, clicks and keys, its
// buttons against a recording device at known play positions, and on the
// real device (null output) for playing from a line.
#include "authoring/lyric_editor_window.h"

#include <QTest>
#include <QTextBlock>

#include <chrono>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "mainwin/app_fixture.h"
#include "mainwin/command_dispatch.h"
#include "mainwin/menu_model.h"
#include "mainwin/qt_app.h"
#include "authoring/editor_tags.h"
#include "platform/mci_gstreamer.h"
#include "ui/qt_text.h"
#include "ui/tool_window.h"

namespace htonal {
namespace {

using test::G;
using Id = LyricEditorWindow::ButtonId;

// The editor with its dialogs answered by the test.
class TestEditor : public LyricEditorWindow {
 public:
  using LyricEditorWindow::LyricEditorWindow;
  // The test sets these to the answers the dialogs give, and an empty string acts as a cancel.
  std::string audioFile, lyricFile, folder;
  std::vector<std::string> prompts, failures;

 protected:
  std::string AskAudioFile() override { return audioFile; }
  std::string AskLyricFile() override { return lyricFile; }
  // Each prompt is recorded so tests can check the file name it shows.
  std::string AskSaveFolder(std::string_view prompt) override {
    prompts.emplace_back(prompt);
    return folder;
  }
  void ReportSaveFailure(const std::string& path) override { failures.push_back(path); }
};

std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class EditorTest : public ::testing::Test, public test::AppFixture {
 protected:
  void SetUp() override {
    test::QtApp();
    // The host's first callback records each loop-colour flag it gets, and the second counts
    // lyric-icon updates.
    editor_ = new TestEditor(*app, &owner_, EditorHost{[this](bool loop) { loopColours_.push_back(loop); },
                                                        [this] { ++lyricIcons_; }});
    editor_->show();
  }
  std::string Label() const { return FromQ(editor_->CurrentLineLabel()->text()); }
  void Click(Id id) { QTest::mouseClick(editor_->Button(id), Qt::LeftButton); }
  // Line n of the lyric text as the user sees it.
  std::string Line(int n) const { return FromQ(editor_->LyricText()->document()->findBlockByNumber(n - 1).text()); }
  void PutCaretOnLine(int n) {
    QTextCursor c(editor_->LyricText()->document()->findBlockByNumber(n - 1));
    editor_->LyricText()->setTextCursor(c);
    // Moving by key makes the editor see the caret change and update its label; Right then Left
    // leaves the caret at the start of the line.
    QTest::keyClick(editor_->LyricText(), Qt::Key_Right);
    QTest::keyClick(editor_->LyricText(), Qt::Key_Left);
  }
  // The chosen song opened and playing, at a known position on the recording device.
  void PlayingAt(int32_t positionMs, const std::string& lyric) {
    song_ = Song("Artist - Title.mp3");
    editor_->audioFile = song_;
    Click(Id::kChooseAudio);
    editor_->SetLyricTextGbk(lyric);
    // Choosing the song only puts it in the editor; this click opens and plays it on the app's
    // player.
    Click(Id::kPlayFromStart);
    ASSERT_EQ(app->player.state.playState, kStatePlaying);
    // The reply is cut to a multiple of 10 ms: 1234 is reported as 1230.
    device->replies["Status AudioMCI Position"] = {0, std::to_string(positionMs / 10) + "0"};
  }

  // Members are built in order, so the QApplication exists before owner_, the first widget.
  QApplication& qtApp_ = test::QtApp();  // before any widget
  QWidget owner_;
  TestEditor* editor_ = nullptr;
  std::vector<bool> loopColours_;
  int lyricIcons_ = 0;
  std::string song_;
};

TEST_F(EditorTest, OneEditorAtATimeAndTheFlagFollowsIt) {
  // Building the fixture's editor already set the flag, so a second open returns null and finds
  // the first.
  EXPECT_EQ(app->lyricEditorOpenFlag, 1);
  EXPECT_EQ(OpenLyricEditorWindow(*app, &owner_, {}), nullptr);
  EXPECT_EQ(OpenLyricEditor(*app, &owner_), editor_);
  QPointer<TestEditor> gone = editor_;
  // Cancel clears the flag and leaves the deletion to deleteLater, which sending the
  // deferred-delete events carries out.
  Click(Id::kCancel);
  EXPECT_EQ(app->lyricEditorOpenFlag, 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  LyricEditorWindow* second = OpenLyricEditorWindow(*app, &owner_, {});
  ASSERT_NE(second, nullptr);
  // The editor is not modal and does not disable its owner.
  EXPECT_FALSE(second->isModal());
  EXPECT_TRUE(owner_.isEnabled());
  second->close();
}

TEST_F(EditorTest, LayoutFontsColoursAndLists) {
  EXPECT_EQ(editor_->windowTitle(), QStringLiteral("编辑歌词"));
  EXPECT_EQ(editor_->size(), QSize(668, 405));
  EXPECT_EQ(editor_->palette().color(QPalette::Window), QColor(79, 190, 223));
  EXPECT_EQ(editor_->LyricText()->geometry(), QRect(12, 36, 643, 220));
  EXPECT_EQ(editor_->LyricText()->font().pixelSize(), 16);
  EXPECT_EQ(editor_->LyricText()->palette().color(QPalette::Text), QColor(Qt::magenta));
  EXPECT_EQ(editor_->LyricText()->palette().color(QPalette::Base), QColor(190, 255, 255));
  EXPECT_EQ(editor_->LyricText()->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(editor_->TitleField()->geometry(), QRect(222, 12, 280, 16));
  EXPECT_EQ(editor_->AudioPathLabel()->geometry(), QRect(114, 268, 332, 16));
  EXPECT_TRUE(editor_->AudioPathLabel()->alignment() & Qt::AlignRight);
  EXPECT_EQ(editor_->Button(Id::kSetNextTag)->geometry(), QRect(505, 320, 150, 24));
  EXPECT_EQ(editor_->Button(Id::kSetNextTag)->text(), QStringLiteral("设置下一行时间标签"));
  EXPECT_EQ(editor_->Button(Id::kCancel)->geometry(), QRect(562, 362, 93, 24));
  EXPECT_EQ(editor_->Button(Id::kCancel)->font().pixelSize(), 14);
  QComboBox* advance = editor_->AdvanceList();
  ASSERT_EQ(advance->count(), 10);
  // The lists start on item 3, 300 ms, and item 1, 100 ms.
  EXPECT_EQ(advance->currentText(), QStringLiteral("提前300毫秒"));
  EXPECT_EQ(advance->itemText(9), QStringLiteral("提前900毫秒"));
  EXPECT_EQ(advance->geometry().topLeft(), QPoint(450, 296));
  QComboBox* step = editor_->StepList();
  ASSERT_EQ(step->count(), 6);
  EXPECT_EQ(step->currentText(), QStringLiteral("100毫秒"));
  EXPECT_EQ(step->itemText(0), QStringLiteral("000毫秒"));
  EXPECT_EQ(Label(), G("当前行：1/1"));
}

TEST_F(EditorTest, ButtonsLookRaisedUnderTheMouseAndSunkenWhilePressed) {
  FlatButton* b = editor_->Button(Id::kEndPlay);
  // Pixel (0,0) is on the button's edge and (3,3) inside it; at rest both show the flat button
  // colour.
  auto corner = [b] { return b->grab().toImage().pixelColor(0, 0); };
  auto inside = [b] { return b->grab().toImage().pixelColor(3, 3); };
  EXPECT_EQ(inside(), QColor(19, 141, 172));
  EXPECT_EQ(corner(), QColor(19, 141, 172));
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(b, &enter);
  EXPECT_EQ(b->look(), FlatButton::Look::kRaised);
  EXPECT_EQ(corner(), QColor(Qt::white));
  QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
  // While pressed the edge turns black, the sunken look; after release under the mouse the button
  // is raised again.
  EXPECT_EQ(corner(), QColor(Qt::black));
  QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(b->look(), FlatButton::Look::kRaised);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(b, &leave);
  EXPECT_EQ(corner(), QColor(19, 141, 172));
}

TEST_F(EditorTest, TheLabelFollowsTypingClicksAndArrowKeys) {
  QPlainTextEdit* text = editor_->LyricText();
  text->setFocus();
  QTest::keyClicks(text, "one");
  QTest::keyClick(text, Qt::Key_Return);
  QTest::keyClicks(text, "two");
  QTest::keyClick(text, Qt::Key_Return);
  QTest::keyClicks(text, "three");
  EXPECT_EQ(Label(), G("当前行：3/3"));
  QTest::keyClick(text, Qt::Key_Up);
  EXPECT_EQ(Label(), G("当前行：2/3"));
  QTest::keyClick(text, Qt::Key_Up);
  EXPECT_EQ(Label(), G("当前行：1/3"));
  QTest::keyClick(text, Qt::Key_Down);
  EXPECT_EQ(Label(), G("当前行：2/3"));
  // The click goes to the middle of the third line's caret rectangle.
  const QRect third = text->cursorRect(QTextCursor(text->document()->findBlockByNumber(2)));
  QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_EQ(Label(), G("当前行：3/3"));
  editor_->SetLyricTextGbk("a\r\nb\r\nc\r\nd");
  EXPECT_EQ(Label(), G("当前行：1/4"));
}

TEST_F(EditorTest, ChoosingTheAudioFileNamesArtistAndTitle) {
  editor_->audioFile = "/m/Singer - Song.mp3";
  Click(Id::kChooseAudio);
  EXPECT_EQ(FromQ(editor_->AudioPathLabel()->text()), "/m/Singer - Song.mp3");
  EXPECT_EQ(editor_->ArtistField()->text(), "Singer");
  EXPECT_EQ(editor_->TitleField()->text(), "Song");
  // With the flag set the file name is read in the other order, so "Song" becomes the artist.
  app->settings.fileNameContFlag = 1;
  Click(Id::kChooseAudio);
  EXPECT_EQ(editor_->ArtistField()->text(), "Song");
  // An empty choice clears the path, the artist and the title.
  editor_->audioFile = "";
  Click(Id::kChooseAudio);
  EXPECT_EQ(editor_->AudioPathLabel()->text(), "");
  EXPECT_EQ(editor_->ArtistField()->text(), "");
  EXPECT_EQ(editor_->TitleField()->text(), "");
}

TEST_F(EditorTest, ImportReplacesTheTextWithoutTheTrailer) {
  std::string lrc = dir.Write("a.lrc", "[00:01.00]one\r\n[00:02.00]two");
  editor_->SetLyricTextGbk("old");
  // An empty answer is a cancel, and the text stays as it was.
  editor_->lyricFile = "";
  Click(Id::kImport);
  EXPECT_EQ(editor_->LyricTextGbk(), "old");
  editor_->lyricFile = ProgramPath(lrc);
  Click(Id::kImport);
  EXPECT_EQ(editor_->LyricTextGbk(), "[00:01.00]one\r\n[00:02.00]two");
}

TEST_F(EditorTest, AnImportThatReadsNothingKeepsTheTextAndItsUndo) {
  // A FIFO, a folder, an empty file and a missing file each give the import nothing to read.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.lrc").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "folder.lrc");
  const std::string sources[] = {dir.Write("empty.lrc", ""), (dir.path() / "pipe.lrc").string(),
                                 (dir.path() / "folder.lrc").string(), (dir.path() / "missing.lrc").string()};
  editor_->SetLyricTextGbk("[00:01.00]my work");
  // The typed "!" makes an undo step that each import must leave in place.
  editor_->LyricText()->textCursor().insertText("!");
  for (const std::string& source : sources) {
    editor_->lyricFile = ProgramPath(source);
    Click(Id::kImport);
    EXPECT_EQ(editor_->LyricTextGbk(), "![00:01.00]my work") << source;
    EXPECT_TRUE(editor_->LyricText()->document()->isUndoAvailable()) << source;
  }
  // After "?" and "*" became file-name characters such names import too.
  editor_->lyricFile = ProgramPath(dir.Write("what?*.lrc", "[00:02.00]read"));
  Click(Id::kImport);
  EXPECT_EQ(editor_->LyricTextGbk(), "[00:02.00]read");
}

TEST_F(EditorTest, SetTagsAtKnownPositions) {
  struct Case { int32_t position; int advanceItem; bool next; int line; const char* before; const char* after; };
  // Traced: 1234 is read as 1230, less 300 gives 930, so [00:00.93]; existing tags, even two of
  // them, are replaced by one; with "next" the tag goes on the line after the caret; 3725000 less
  // 300 is 3724700, so [01:02:04].
  const Case cases[] = {
      {1234, 3, false, 2, "Hello", "[00:00.93]Hello"},
      {200, 3, false, 2, "[00:09.99]Hello", "[00:00.00]Hello"},
      {83450, 0, false, 2, "[00:10.00][00:20.00]Hello", "[01:23.45]Hello"},
      {3725000, 0, true, 2, "x", "[01:02:05]x"},
      {3725000, 3, true, 2, "[00:01.00]x", "[01:02:04]x"},
  };
  for (const Case& c : cases) {
    PlayingAt(c.position, std::string("first\r\n") + c.before + "\r\nlast");
    editor_->AdvanceList()->setCurrentIndex(c.advanceItem);
    PutCaretOnLine(c.next ? c.line - 1 : c.line);
    Click(c.next ? Id::kSetNextTag : Id::kSetCurrentTag);
    EXPECT_EQ(Line(c.line), c.after) << c.position;
    EXPECT_EQ(Label(), G("当前行：" + std::to_string(c.line) + "/3"));
    // The new ten-character tag is left selected, and one undo takes it back.
    EXPECT_EQ(editor_->LyricText()->textCursor().selectedText().size(), 10);
    EXPECT_TRUE(editor_->LyricText()->textCursor().selectedText().startsWith('['));
    editor_->LyricText()->undo();
    EXPECT_EQ(Line(c.line), c.before) << "the replacement is undoable";
  }
}

TEST_F(EditorTest, SetNextOnTheLastLineAndWithoutPlayingDoesNothing) {
  // There is no line after the last one, so "next" changes nothing.
  PlayingAt(5000, "a\r\nb\r\nc");
  PutCaretOnLine(3);
  Click(Id::kSetNextTag);
  EXPECT_EQ(editor_->LyricTextGbk(), "a\r\nb\r\nc");
  EXPECT_EQ(Label(), G("当前行：3/3"));
  // While paused neither set button writes a tag.
  app->player.TogglePause();
  PutCaretOnLine(1);
  Click(Id::kSetCurrentTag);
  Click(Id::kSetNextTag);
  EXPECT_EQ(editor_->LyricTextGbk(), "a\r\nb\r\nc");
  EXPECT_EQ(Label(), G("当前行：1/3"));
}

TEST_F(EditorTest, SetNextOnLineThreeOfTenTagsLineFour) {
  std::string lines;
  for (int i = 1; i <= 10; ++i) lines += (i > 1 ? "\r\n" : "") + std::string("line") + std::to_string(i);
  // 12340 less the default 300 ms advance is 12040, so [00:12.04].
  PlayingAt(12340, lines);
  PutCaretOnLine(3);
  Click(Id::kSetNextTag);
  EXPECT_EQ(Line(4), "[00:12.04]line4");
  EXPECT_EQ(Label(), G("当前行：4/10"));
}

TEST_F(EditorTest, EarlierAndLaterStopAtZeroAndTheSongLength) {
  struct Case { Id button; int stepItem; const char* before; const char* after; };
  // The recording device's song is 183040 ms long.
  const Case cases[] = {
      {Id::kLineEarlier, 1, "[00:00.05]Hello", "[00:00.00]Hello"},
      {Id::kLineEarlier, 5, "[00:10.00]Hello", "[00:09.50]Hello"},
      {Id::kLineLater, 1, "[03:02.99]Hello", "[03:03.04]Hello"},
      {Id::kLineLater, 2, "[03:03.00]Hello", "[03:03.04]Hello"},
      {Id::kLineLater, 0, "[0:5.5]Hello", "[00:05.50]Hello"},
      {Id::kLineEarlier, 0, "[01:02:05]Hello", "[62:05.00]Hello"},
      {Id::kLineEarlier, 1, "[00:10.00][00:20.00]Hello", "[00:10.00][00:20.00]Hello"},
      {Id::kLineLater, 1, "Hello", "Hello"},
  };
  for (const Case& c : cases) {
    PlayingAt(1000, std::string("x\r\n") + c.before);
    editor_->StepList()->setCurrentIndex(c.stepItem);
    PutCaretOnLine(2);
    Click(c.button);
    EXPECT_EQ(Line(2), c.after) << c.before;
  }
}

TEST_F(EditorTest, PlayFromTheCurrentLineSeeksOneSecondBeforeItsTag) {
  struct Case { const char* line; std::vector<std::string> seeks; };
  // The seek goes 1000 ms before the tag, 60000 less 1000; a tag at or below 1000 ms plays with no
  // seek.
  const Case cases[] = {
      {"[01:00.00]a", {"Seek AudioMCI To 59000"}},
      {"[00:00.50]a", {}},
      {"[00:01.00]a", {}},
      {"no tag", {}},
  };
  for (const Case& c : cases) {
    PlayingAt(0, std::string("x\r\n") + c.line);
    PutCaretOnLine(2);
    // Take empties the recorded commands, so only the click's commands are looked at.
    device->Take();
    Click(Id::kPlayFromLine);
    std::vector<std::string> seeks;
    const std::vector<std::string> sent = device->Take();
    for (const std::string& s : sent) {
      if (s.starts_with("Seek")) seeks.push_back(s);
    }
    EXPECT_EQ(seeks, c.seeks) << c.line;
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "Play AudioMCI");
    EXPECT_EQ(app->player.state.playState, kStatePlaying);
    // Playing puts the chosen song first in the playlist.
    EXPECT_EQ(app->playlist.Entry(1), song_);
  }
}

TEST_F(EditorTest, PlayingSwitchesLoopAndPartialPlayOffAndShowsTheEditedLyric) {
  std::string song = Song("a.mp3");
  editor_->audioFile = song;
  Click(Id::kChooseAudio);
  editor_->SetLyricTextGbk("[00:01.00]one\r\n[00:02.00]two");
  app->player.OpenSong(song, 0, true);
  app->player.SetLoopPlay(true);
  // Partial play with a start mark is set up so that playing can be seen to clear both.
  app->player.TogglePartialPlay();
  app->player.state.startMark = 20;
  app->lyricWindowShown = false;
  Click(Id::kPlayFromStart);
  EXPECT_FALSE(app->player.state.mode.loopPlay);
  EXPECT_FALSE(app->player.state.mode.partialPlay);
  EXPECT_FALSE(app->player.state.mode.listPlay);
  EXPECT_EQ(app->player.state.startMark, 0);
  // Switching loop off reaches the host once as false, and the lyric icon is updated once.
  EXPECT_EQ(loopColours_, std::vector<bool>{false});
  EXPECT_EQ(lyricIcons_, 1);
  EXPECT_TRUE(app->lyricWindowShown);
  EXPECT_EQ(app->lyrics.document.loaded, 1);
  // The two edited lines sit at indices 2 and 3, after the document's framing first line, so
  // lastLine is 3.
  EXPECT_EQ(app->lyrics.document.lastLine, 3);
  EXPECT_EQ(app->lyrics.document.lines[3].startMs, 2000);
}

TEST_F(EditorTest, PlayNeedsAnExistingFile) {
  editor_->audioFile = ProgramPath(dir.path().string()) + "/missing.mp3";
  Click(Id::kChooseAudio);
  device->Take();
  Click(Id::kPlayFromStart);
  Click(Id::kPlayFromLine);
  // A missing audio file sends nothing to the device from either play button.
  EXPECT_TRUE(device->Take().empty());
}

TEST_F(EditorTest, ApplyReplacesTheLoadedLyricWhileASongIsOpen) {
  auto windows = std::make_unique<test::RecordingLyricWindows>();
  // The app holds only a raw pointer to the recorder; it is cleared at the end, before the
  // recorder is freed.
  app->lyricWindows = windows.get();
  editor_->SetLyricTextGbk("[00:03.00]new");
  Click(Id::kApply);
  // Without an open song, Apply loads nothing.
  EXPECT_EQ(app->lyrics.document.loaded, 0) << "nothing without a song";
  std::string song = Song("a.mp3", "[00:01.00]old");
  app->player.OpenSong(song, 0, true);
  ASSERT_EQ(app->lyrics.document.loaded, 1);
  const int hidesBefore = windows->hides;
  Click(Id::kApply);
  // Apply hides the lyric windows once, rebuilds the document from the edited text and shows them
  // again.
  EXPECT_EQ(windows->hides, hidesBefore + 1);
  EXPECT_EQ(app->lyrics.document.lines[2].startMs, 3000);
  EXPECT_EQ(app->lyrics.document.Text(2).displayText, "new");
  EXPECT_FALSE(windows->shown.empty());
  app->lyricWindows = nullptr;
}

TEST_F(EditorTest, SaveWritesTheHeaderedTextIntoTheChosenFolder) {
  struct Case { std::string text; std::string expected; };
  const std::string head = "[ti:Song]\r\n[ar:A&B]\r\n";
  const Case cases[] = {
      {"[00:01.00]one", head + "[al:]\r\n[by:Ed]\r\n[offset:0]\r\n[00:01.00]one"},
      {"[ti:x]\r\n[ar:y]\r\n[by:z]\r\n[al:One]\r\n[offset:-300]\r\n[al:Two]\r\n[00:01.00]one",
       head + "[al:Two]\r\n[by:Ed]\r\n[offset:-300]\r\n[00:01.00]one"},
  };
  for (const Case& c : cases) {
    editor_->ArtistField()->setText("A&B");
    editor_->TitleField()->setText(" Song");
    editor_->EditorField()->setText("Ed ");
    editor_->SetLyricTextGbk(c.text);
    editor_->folder = ProgramPath(dir.path().string());
    editor_->prompts.clear();
    Click(Id::kSave);
    // The prompt doubles "&", while the file name keeps it single.
    EXPECT_EQ(editor_->prompts, std::vector<std::string>{G("选择歌词文件 \"A&&B - Song.lrc\" 保存路径...")});
    EXPECT_EQ(FileBytes(dir.path() / "A&B - Song.lrc"), c.expected);
    // After saving, the editor shows the headered text it wrote.
    EXPECT_EQ(editor_->LyricTextGbk(), c.expected) << "the user sees what is saved";
  }
}

TEST_F(EditorTest, ASlashInTheNamesStaysInTheFileNameAndAFailedWriteIsReported) {
  editor_->ArtistField()->setText("AC/DC");
  editor_->TitleField()->setText("Back/In/Black");
  editor_->SetLyricTextGbk("[00:01.00]one");
  editor_->folder = ProgramPath(dir.path().string());
  Click(Id::kSave);
  // A "/" in either name is saved as "_", so the file stays in the chosen folder.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "AC_DC - Back_In_Black.lrc"));
  EXPECT_TRUE(editor_->failures.empty());

  // A folder that cannot hold files (here a plain file, refused even to root).
  std::ofstream(dir.path() / "plain") << "x";
  editor_->folder = ProgramPath((dir.path() / "plain").string());
  editor_->SetLyricTextGbk("[00:01.00]two");
  Click(Id::kSave);
  ASSERT_EQ(editor_->failures.size(), 1u);
  // The reported path is the folder, a "/" and the file name.
  EXPECT_EQ(editor_->failures[0], editor_->folder + "/AC_DC - Back_In_Black.lrc");
  EXPECT_TRUE(editor_->isVisible());
  EXPECT_NE(editor_->LyricTextGbk().find("[00:01.00]two"), std::string::npos) << "the text stays";
}

TEST_F(EditorTest, SaveNeedsTextAndTitleAndACancelWritesNothing) {
  editor_->folder = ProgramPath(dir.path().string());
  editor_->TitleField()->setText("  ");
  editor_->SetLyricTextGbk("[00:01.00]one");
  Click(Id::kSave);
  editor_->TitleField()->setText("Song");
  editor_->SetLyricTextGbk(" \r\n ");
  Click(Id::kSave);
  // A blank title or blank text stops the save before any folder is asked for.
  EXPECT_TRUE(editor_->prompts.empty());
  editor_->SetLyricTextGbk("[00:01.00]one");
  editor_->folder = "";
  Click(Id::kSave);
  EXPECT_EQ(editor_->prompts.size(), 1u);
  // A cancelled folder choice writes no file.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / " - Song.lrc"));
}

TEST_F(EditorTest, MenuCommandsOpenTheEditorAndTheBrowser) {
  struct Ui : test::FakeCommandUi {
    void OpenLyricEditor() override { ++editors; }
    void OpenLyricBrowser() override { ++browsers; }
    int editors = 0, browsers = 0;
  } ui;
  DispatchMainCommand(*app, ui, menu_id::kEditor);
  DispatchMainCommand(*app, ui, menu_id::kBrowseLyric);
  EXPECT_EQ(ui.editors, 1);
  // The browser command needs a loaded lyric; the editor command does not.
  EXPECT_EQ(ui.browsers, 0) << "no lyric loaded";
  app->lyrics.document.loaded = 1;
  DispatchMainCommand(*app, ui, menu_id::kBrowseLyric);
  EXPECT_EQ(ui.browsers, 1);
}

// The real device on its null output.
class EditorOnTheDevice : public ::testing::Test {
 protected:
  void SetUp() override { test::QtApp(); }
  // Declared before owner_ so that a QApplication exists before the first widget.
  QApplication& qtApp_ = test::QtApp();  // before any widget
  test::TempDir dir_;
  // The real device on its "null" output plays without sound but reports real positions.
  AppContext app_{AppPaths{"/opt/htonal/", "htonal", "/tmp/"}, CreateAudioDevice("null")};
  QWidget owner_;
};

TEST_F(EditorOnTheDevice, PlaysFromTheCurrentLineAndTagsTheNextOne) {
  std::string song = ProgramPath(dir_.Write("Singer - Song.wav", test::SineWav(4000, {440})));
  auto* editor = new TestEditor(app_, &owner_, {});
  editor->show();
  editor->audioFile = song;
  QTest::mouseClick(editor->Button(Id::kChooseAudio), Qt::LeftButton);
  editor->SetLyricTextGbk("[00:01.00]one\r\n[00:02.50]two\r\nthree");
  // Item 0 is no advance, so the tag should equal the play position.
  editor->AdvanceList()->setCurrentIndex(0);
  QTextCursor c(editor->LyricText()->document()->findBlockByNumber(1));
  editor->LyricText()->setTextCursor(c);
  QTest::keyClick(editor->LyricText(), Qt::Key_Right);
  QTest::mouseClick(editor->Button(Id::kPlayFromLine), Qt::LeftButton);
  ASSERT_TRUE(app_.player.state.open);
  EXPECT_EQ(app_.player.state.lengthMs, 4000);
  EXPECT_EQ(app_.player.state.playState, kStatePlaying);
  EXPECT_EQ(app_.lyrics.document.lastLine, 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int32_t position = ReadPlayPosition(app_);
  EXPECT_GE(position, 1500);
  EXPECT_LT(position, 2500);
  QTest::mouseClick(editor->Button(Id::kSetNextTag), Qt::LeftButton);
  const std::string tagged = FromQ(editor->LyricText()->document()->findBlockByNumber(2).text());
  const std::optional<int32_t> tag = ReadLineTagTime(tagged);
  ASSERT_TRUE(tag.has_value()) << tagged;
  // The tag is taken after the position was read, so it is at least that position and, within 500
  // ms, close behind it.
  EXPECT_GE(*tag, position);
  EXPECT_LT(*tag, position + 500);
  // The tag goes in front of the untagged line, which keeps its text.
  EXPECT_TRUE(tagged.ends_with("]three"));
  // The song is closed before the editor, so no play continues past the test.
  app_.player.CloseSong(false);
  editor->close();
}

}  // namespace
}  // namespace htonal

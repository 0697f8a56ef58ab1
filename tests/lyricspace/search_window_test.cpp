// The search window, driven offscreen against a real lyric space: its two
// layouts, the search that fills the list, the preview, the import into the
// playing song, the paid save, and closing it while its worker waits.
#include "lyricspace/search_window.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>

#include <filesystem>
#include <map>
#include <memory>

#include "lyricspace/space_window_fixture.h"
#include "platform/file_system.h"
#include "playback/playlist_commands.h"
#include "ui/flat_button.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

namespace fs = std::filesystem;
using test::G;

// Turns a UTF-8 literal into a QString so it can be compared with widget texts.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The dialogs of the save answered by the test.
class AnsweringSearchWindow : public SearchWindow {
 public:
  using SearchWindow::SearchWindow;
  // folder is returned for every save; prompts and failures collect each prompt and each reported
  // path, in order.
  std::string folder;
  std::vector<std::string> prompts, failures;

 protected:
  // Answers without showing a dialog and records the prompt.
  std::string AskSaveFolder(std::string_view prompt) override {
    prompts.emplace_back(prompt);
    return folder;
  }
  // Records the failed path instead of telling the user.
  void ReportSaveFailure(const std::string& gbkPath) override { failures.push_back(gbkPath); }
};

// Adds gtest to the shared lyric-space fixture, whose app, space, dir and helpers the tests below
// use.
class SearchWindowTest : public ::testing::Test, public test::SpaceWindowFixture {
 protected:
  // An empty failure() means the space servers started, so every test stops at once when they did
  // not.
  void SetUp() override { ASSERT_EQ(space.failure(), ""); }

  // Searches and waits for the end; the list's rows by server name.
  std::map<std::string, std::array<QString, 5>> Search(SearchWindow& w) {
    // Starts the search and waits up to the operation limit for the window to stop being busy.
    QTest::mouseClick(w.SearchButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Busy(); }, test::kOperationLimitMs));
    std::map<std::string, std::array<QString, 5>> rows;
    for (int i = 0; i < w.List()->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = w.List()->topLevelItem(i);
      std::array<QString, 5> columns;
      for (int c = 0; c < 5; ++c) columns[c] = item->text(c);
      // Rows are numbered in list order: the first starts with " 1. ", the second with " 2. ".
      EXPECT_TRUE(columns[0].startsWith(QString(" %1. ").arg(i + 1))) << columns[0].toStdString();
      // The key is the text after the first ". ", so " 2. a - b - 1 - c.lrc" is keyed "a - b - 1 -
      // c.lrc". Rows with equal names would share one key.
      rows[FromQ(columns[0].mid(columns[0].indexOf(". ") + 2))] = columns;
    }
    return rows;
  }
  void Select(SearchWindow& w, const std::string& name) {
    for (int i = 0; i < w.List()->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = w.List()->topLevelItem(i);
      // Compares the end of the first column. When more than one row matches, the last one stays
      // current.
      if (item->text(0).endsWith(Q(name))) w.List()->setCurrentItem(item);
    }
    ASSERT_EQ(w.SelectedName(), name);
  }
  // Runs the action button's operation to its end.
  void Act(SearchWindow& w) {
    // The click alone starts the operation; the assert waits for it to end.
    QTest::mouseClick(w.ActionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Busy(); }, test::kOperationLimitMs));
  }
};

// NamesOfSongKey splits on "-" and trims. Only the first two fields are used, and a field holding
// '*' gives an empty name. A one-field key gives only an artist, and an empty key gives two empty
// names.
TEST(SongKeyNamesTest, FirstTwoFieldsTrimmedAndStarsLeftOut) {
  struct Case { std::string key, artist, title; } cases[] = {
      {G("周杰伦 - 七里香 - 299"), G("周杰伦"), G("七里香")},
      {G(" 周* - 七里香 - 299"), "", G("七里香")},
      {G("周杰伦 -七*- 299"), G("周杰伦"), ""},
      {G("七里香"), G("七里香"), ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamesOfSongKey(c.key), (std::array<std::string, 2>{c.artist, c.title})) << test::U(c.key);
  }
}

TEST_F(SearchWindowTest, BothModesLaidOutAsDrawn) {
  // In import mode the edits are filled from this playing song's key, and the starred title is
  // left empty.
  app->player.state.songKey = G("周杰伦 - 七*里香 - 299");
  app->player.state.lengthMs = -299900;
  // In download mode the user name and the 7 points appear in the info labels.
  LogIn("dave1", 7);
  struct Case {
    SearchMode mode;
    const char* title;
    const char* action;
    std::array<const char*, 3> edits;
  } cases[] = {{SearchMode::kImport, "连接Veka歌词", "导入", {"周杰伦", "", "299"}},
               {SearchMode::kDownload, "下载歌词", "下载", {"", "", ""}}};
  // Expected pixel rectangles for the three check boxes and their edits, the same in both modes.
  const std::array<QRect, 3> boxes = {QRect(12, 13, 45, 14), QRect(224, 13, 45, 14), QRect(464, 13, 45, 14)};
  const std::array<QRect, 3> edits = {QRect(57, 12, 147, 16), QRect(269, 12, 174, 16), QRect(509, 12, 35, 16)};
  const std::array<const char*, 3> boxTexts = {"歌手", "曲名", "秒数"};
  const std::array<const char*, 5> headers = {"名称", "大小", "下载次数", "好评", "差评"};
  const std::array<int, 5> widths = {252, 60, 96, 60, 60};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    SearchWindow w(*app, c.mode);
    w.show();
    EXPECT_EQ(w.windowTitle(), S(c.title));
    EXPECT_EQ(w.size(), QSize(556, 268));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(w.Box(i)->geometry(), boxes[i]) << i;
      EXPECT_EQ(w.Box(i)->text(), S(boxTexts[i])) << i;
      // Artist and title are checked at the start; seconds is not.
      EXPECT_EQ(w.Box(i)->isChecked(), i < 2) << i;
      EXPECT_EQ(w.Edit(i)->geometry(), edits[i]) << i;
      EXPECT_EQ(w.Edit(i)->text(), S(c.edits[i])) << i;
    }
    EXPECT_EQ(w.SwapIcon()->geometry(), QRect(206, 12, 20, 16));
    EXPECT_EQ(w.SearchButton()->geometry(), QRect(218, 34, 120, 24));
    EXPECT_EQ(w.SearchButton()->text(), S("搜索Veka歌词"));
    EXPECT_EQ(w.ActionButton()->geometry(), QRect(182, 234, 60, 24));
    EXPECT_EQ(w.ActionButton()->text(), S(c.action));
    EXPECT_EQ(w.CancelButton()->geometry(), QRect(314, 234, 60, 24));
    EXPECT_EQ(w.CancelButton()->text(), S("取消"));
    EXPECT_EQ(w.List()->geometry(), QRect(12, 64, 532, 159));
    ASSERT_EQ(w.List()->columnCount(), 5);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(w.List()->headerItem()->text(i), S(headers[i])) << i;
      EXPECT_EQ(w.List()->header()->sectionSize(i), widths[i]) << i;
    }
    // Strip 0 starts at zero width at the same place as the 64-pixel strip 1. It stays hidden
    // until an operation runs.
    EXPECT_EQ(w.Strip(0)->geometry(), QRect(246, 226, 0, 8));
    EXPECT_EQ(w.Strip(1)->geometry(), QRect(246, 226, 64, 8));
    EXPECT_FALSE(w.Strip(0)->isVisible());
    const bool download = c.mode == SearchMode::kDownload;
    const std::array<const char*, 3> labels = {"欢迎：dave1", "可用点数：7", "下载一次扣1点"};
    const std::array<QRect, 3> labelBoxes = {QRect(12, 31, 114, 14), QRect(12, 47, 114, 14), QRect(12, 239, 114, 14)};
    for (int i = 0; i < 3; ++i) {
      // The three info labels exist only in download mode.
      ASSERT_EQ(w.InfoLabel(i) != nullptr, download) << i;
      if (!download) continue;
      EXPECT_EQ(w.InfoLabel(i)->text(), S(labels[i])) << i;
      EXPECT_EQ(w.InfoLabel(i)->geometry(), labelBoxes[i]) << i;
    }
  }
}

TEST_F(SearchWindowTest, TheIconSwapsArtistAndTitleAndSecondsTakeDigitsOnly) {
  SearchWindow w(*app, SearchMode::kDownload);
  w.show();
  w.Edit(0)->setText(S("七里香"));
  w.Edit(1)->setText(S("周杰伦"));
  QTest::mouseClick(w.SwapIcon(), Qt::LeftButton);
  EXPECT_EQ(w.Edit(0)->text(), S("周杰伦"));
  EXPECT_EQ(w.Edit(1)->text(), S("七里香"));
  // The seconds edit keeps only digits: "2a4-0" becomes "240".
  QTest::keyClicks(w.Edit(2), "2a4-0");
  EXPECT_EQ(w.Edit(2)->text(), "240");
}

TEST_F(SearchWindowTest, ASearchFillsTheListWithSizesAndCounters) {
  // Only the two lyrics whose names start with 周 match the starred artist. The stats text fills
  // the three counters.
  PutLyric(G("周杰伦 - 七里香 - 299 - alice.lrc"), "[00:01.00]a", "12-3-1");
  PutLyric(G("周杰伦 - 晴天 - 269 - bob.lrc"), "[00:01.00]bb");
  PutLyric(G("王菲 - 红豆 - 200 - carol.lrc"), "[00:01.00]c", "1-0-0");
  SearchWindow w(*app, SearchMode::kDownload);
  w.show();
  w.Edit(0)->setText(S("周*"));
  w.Box(1)->setChecked(false);
  QTest::mouseClick(w.SearchButton(), Qt::LeftButton);
  // While the worker runs, the strip shows and searching and the list are disabled, but cancel
  // stays enabled.
  EXPECT_TRUE(w.Busy());
  EXPECT_TRUE(w.Strip(0)->isVisible());
  EXPECT_FALSE(w.SearchButton()->isEnabled());
  EXPECT_FALSE(w.List()->isEnabled());
  EXPECT_TRUE(w.CancelButton()->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Busy(); }, test::kOperationLimitMs));
  EXPECT_EQ(w.Edit(0)->text(), S("周")) << "the stars are gone from the edit";
  EXPECT_FALSE(w.Strip(0)->isVisible());
  EXPECT_TRUE(w.SearchButton()->isEnabled());
  EXPECT_TRUE(w.List()->isEnabled());
  ASSERT_EQ(w.List()->topLevelItemCount(), 2);

  auto rows = Search(w);
  ASSERT_EQ(rows.size(), 2u);
  const auto& qilixiang = rows[G("周杰伦 - 七里香 - 299 - alice.lrc")];
  // The size column counts bytes: "[00:01.00]a" is 11 bytes and "[00:01.00]bb" is 12. A lyric
  // without stats shows 0 0 0.
  EXPECT_EQ(qilixiang[1], "11B");
  EXPECT_EQ((std::array<QString, 3>{qilixiang[2], qilixiang[3], qilixiang[4]}), (std::array<QString, 3>{"12", "3", "1"}));
  const auto& qingtian = rows[G("周杰伦 - 晴天 - 269 - bob.lrc")];
  EXPECT_EQ(qingtian[1], "12B");
  EXPECT_EQ((std::array<QString, 3>{qingtian[2], qingtian[3], qingtian[4]}), (std::array<QString, 3>{"0", "0", "0"}));

  // Checking seconds with 269 narrows the match to the one lyric of that length.
  w.Box(2)->setChecked(true);
  w.Edit(2)->setText("269");
  rows = Search(w);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.begin()->first, G("周杰伦 - 晴天 - 269 - bob.lrc"));

  // By length alone nothing is sent: the list is only emptied.
  w.Box(0)->setChecked(false);
  // With only the seconds box checked, the click returns at once without going busy.
  QTest::mouseClick(w.SearchButton(), Qt::LeftButton);
  EXPECT_FALSE(w.Busy());
  EXPECT_FALSE(w.Strip(0)->isVisible());
  EXPECT_EQ(w.List()->topLevelItemCount(), 0);
  EXPECT_EQ(w.SelectedName(), "");
}

TEST_F(SearchWindowTest, ADoubleClickPreviewsTheBeginningWithoutCounting) {
  std::string text, expected;
  // Forty lines of 23 bytes each: a tag from [00:10.00] to [00:49.00] and a line number from 100
  // to 139. The preview is expected to drop '(', ')' and '~'.
  for (int i = 0; i < 40; ++i) {
    const std::string tag = "[00:" + std::to_string(10 + i) + ".00]";
    text += tag + "(la)~ line " + std::to_string(100 + i) + "\r\n";
    expected += tag + "la line " + std::to_string(100 + i) + "\r\n";
  }
  // Cut after the CR of the first line end at byte 500 or later.
  expected = expected.substr(0, expected.find("\r\n", 500) + 1) + G("……\r\n……\r\n……");
  const std::string name = G("周杰伦 - 七里香 - 299 - alice.lrc");
  PutLyric(name, text, "5-1-0");
  // A name with five fields, found by the second search below.
  PutLyric("zz - b - c - 1 - five.lrc", text, "1-0-0");
  SearchWindow w(*app, SearchMode::kImport);
  w.show();
  w.Edit(0)->setText(S("周杰伦"));
  w.Edit(1)->clear();
  ASSERT_EQ(Search(w).size(), 1u);
  Select(w, name);

  QString title, shown;
  // Answers the preview dialog: it records the title and the label named "text", then accepts.
  test::ModalAnswer answer([&](QWidget* modal) {
    title = modal->windowTitle();
    if (auto* label = modal->findChild<QLabel*>(QStringLiteral("text"))) shown = label->text();
    static_cast<QDialog*>(modal)->accept();
  });
  const QRect row = w.List()->visualItemRect(w.List()->topLevelItem(0));
  // The press of a double click comes first, as from a real mouse.
  QTest::mousePress(w.List()->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(w.List()->viewport(), Qt::LeftButton, {}, row.center());
  // The preview is fetched by the worker, so the window is busy until the dialog is answered.
  EXPECT_TRUE(w.Busy());
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.answered(); }, test::kOperationLimitMs));
  EXPECT_EQ(title, S("预览Veka歌词"));
  EXPECT_EQ(shown, Q(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  EXPECT_FALSE(w.Busy());
  // The counters are unchanged, so a preview does not count as a download.
  EXPECT_EQ(Stats(name), "5-1-0");

  // A listed name of five fields is not a lyric of the space: nothing starts.
  w.Edit(0)->setText("zz");
  ASSERT_EQ(Search(w).size(), 1u);
  Select(w, "zz - b - c - 1 - five.lrc");
  // Calling Preview directly on the five-field row must not start the worker or show the strip.
  w.Preview();
  EXPECT_FALSE(w.Busy());
  EXPECT_FALSE(w.Strip(0)->isVisible());
}

TEST_F(SearchWindowTest, AnImportBecomesThePlayingSongsLyricAndClosesTheWindow) {
  // The song's own lyric makes this the first load. Its key gets the length 183 from the song.
  PlayHandedPath(app->player, Song("周杰伦 - 七里香.mp3", "[00:01.00]own lyric"));
  ASSERT_EQ(app->lyrics.document.loaded, 1);
  ASSERT_EQ(app->player.state.songKey, G("周杰伦 - 七里香 - 183"));
  const std::string name = G("周杰伦 - 七里香 - 183 - alice.lrc");
  // Leading blank line and surrounding spaces. The text line is still read as "space lyric".
  PutLyric(name, "\r\n  [00:01.00]space lyric\r\n[00:02.00]two  ", "4-0-0");
  SearchWindow w(*app, SearchMode::kImport);
  w.show();
  ASSERT_EQ(Search(w).size(), 1u) << "found by the song's own names and length";
  Select(w, name);
  // Clears the recorder so that only the hides and shows caused by the import are counted.
  lyricWindows = {};
  QTest::mouseClick(w.ActionButton(), Qt::LeftButton);
  // A successful import accepts the dialog, which hides it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, test::kOperationLimitMs));
  EXPECT_EQ(w.result(), QDialog::Accepted);
  const LyricDocument& doc = app->lyrics.document;
  EXPECT_EQ(doc.loaded, 2);
  ASSERT_GE(doc.LineCount(), 4);
  EXPECT_EQ(doc.Text(2).displayText, "space lyric");
  // The imported name is kept so that a later rating can go to it.
  EXPECT_EQ(app->pendingRatingName, name);
  EXPECT_EQ(lyricWindows.hides, 1) << "the song's own lyric went first";
  EXPECT_EQ(lyricWindows.shown, (std::vector<int32_t>{app->LyricMode()}));
  EXPECT_EQ(Stats(name), "5-0-0") << "one download counted";
}

TEST_F(SearchWindowTest, ASaveCostsAPointAndTheButtonThenDoesNothing) {
  LogIn("dave1", 1);
  const std::string paid = G("周杰伦 - 七里香 - 299 - alice.lrc");
  // A length of 0 and the name veka: the case below expects this save to be free and not counted.
  const std::string free = G("周杰伦 - 晴天 - 0 - veka.lrc");
  PutLyric(paid, "  [00:01.00]paid  ", "2-0-0");
  PutLyric(free, "[00:01.00]free", "3-0-0");
  AnsweringSearchWindow w(*app, SearchMode::kDownload);
  // Every save answers with the test's temporary folder.
  w.folder = ProgramPath(dir.path().string());
  w.show();
  w.Edit(0)->setText(S("周杰伦"));
  ASSERT_EQ(Search(w).size(), 2u);

  struct Case {
    std::string name, file, text, stats;
    int32_t pointsAfter;
  } cases[] = {
      {free, "周杰伦 - 晴天.lrc", "[00:01.00]free", "3-0-0", 1},  // the space's own: free and not counted
      {paid, "周杰伦 - 七里香.lrc", "[00:01.00]paid", "3-0-0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Select(w, c.name);
    Act(w);
    // &c - cases + 1 is 1 for the first case and 2 for the second: one prompt per save.
    ASSERT_EQ(w.prompts.size(), &c - cases + 1u);
    EXPECT_EQ(w.prompts.back(), G("选择歌词文件 \"") + G(c.file) + G("\" 保存路径..."));
    const fs::path file = dir.path() / c.file;
    ASSERT_TRUE(fs::exists(file));
    // Reads at most 1 << 16 bytes, which is 65536 bytes.
    EXPECT_EQ(ReadFileBytes(ProgramPath(file.string()), 1 << 16).value_or(""), c.text);
    EXPECT_TRUE(GetFileAttributes(ProgramPath(file.string())).readOnly);
    EXPECT_EQ(Stats(c.name), c.stats);
    EXPECT_EQ(app->account.points, c.pointsAfter);
    EXPECT_EQ(w.InfoLabel(1)->text(), QString("可用点数：%1").arg(c.pointsAfter));
    // The server-side user record must carry the new point count as "Poin:N\r\n".
    const std::string record = space.FileBytes("user/dave1.use").value_or("");
    EXPECT_NE(record.find("Poin:" + std::to_string(c.pointsAfter) + "\r\n"), std::string::npos) << record;
  }
  // No point left: the button does nothing, not even ask.
  QTest::mouseClick(w.ActionButton(), Qt::LeftButton);
  EXPECT_FALSE(w.Busy());
  EXPECT_EQ(w.prompts.size(), 2u);
  EXPECT_TRUE(w.failures.empty());
}

TEST_F(SearchWindowTest, ASaveThatCannotBeWrittenIsChargedAndTold) {
  LogIn("erin1", 3);
  const std::string name = G("周杰伦 - 七里香 - 299 - alice.lrc");
  PutLyric(name, "[00:01.00]paid", "2-0-0");
  AnsweringSearchWindow w(*app, SearchMode::kDownload);
  // The folder does not exist, so the file cannot be written there.
  w.folder = ProgramPath((dir.path() / "no such folder").string());
  w.show();
  w.Edit(0)->setText(S("周杰伦"));
  ASSERT_EQ(Search(w).size(), 1u);
  Select(w, name);
  Act(w);
  // The failure names the full target path, folder plus "/周杰伦 - 七里香.lrc".
  EXPECT_EQ(w.failures, (std::vector<std::string>{w.folder + G("/周杰伦 - 七里香.lrc")}));
  // The point is still taken (3 becomes 2) and the download counted (2 becomes 3), and the button
  // comes back enabled.
  EXPECT_EQ(app->account.points, 2);
  EXPECT_EQ(Stats(name), "3-0-0");
  EXPECT_TRUE(w.ActionButton()->isEnabled());
}

TEST_F(SearchWindowTest, ClosingWhileTheServerIsSilentTouchesNothingAfterwards) {
  // Opens a download window, starts a search and closes the window while the worker waits.
  test::CheckClosingWhileWorking<SearchWindow>(
      *app, {.open = [&] {
               auto w = std::make_unique<SearchWindow>(*app, SearchMode::kDownload);
               w->show();
               return w;
             },
             .start = [](SearchWindow& w) {
               w.Edit(0)->setText(S("周杰伦"));
               QTest::mouseClick(w.SearchButton(), Qt::LeftButton);
             },
             .untouched = [](SearchWindow* w) {
               // The window pointer may be null. When it is not, the search button must still be
               // disabled: nothing re-enabled it after the close.
               if (w != nullptr) {
                 EXPECT_FALSE(w->SearchButton()->isEnabled());
               }
             }});
}

}  // namespace
}  // namespace htonal

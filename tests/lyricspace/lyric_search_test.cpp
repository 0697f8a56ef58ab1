// The published lyrics: the search patterns and rows, the preview text, the
// save's file names; search, preview, import, rating, save and the background
// fetch against a real lyric space; hostile listed names against the fake
// server.
#include "lyricspace/lyric_search.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "lyricspace/accounts.h"
#include "lyricspace/fake_ftp_server.h"
#include "lyricspace/space_servers.h"
#include "shell/space_for_tests.h"
#include "lyrics/lyric_compiler.h"
#include "platform/file_system.h"

namespace htonal {
namespace {

namespace fs = std::filesystem;
using test::G;

// Sets only the files of the plan; every other field keeps the Plan type's own default.
test::FakeFtpServer::Plan ServingFiles(std::vector<std::pair<std::string, std::string>> files) {
  test::FakeFtpServer::Plan plan;
  plan.files = std::move(files);
  return plan;
}

// ---- Without a server --------------------------------------------------------

TEST(SearchPatternTest, StarsAreStrippedAndBoxesDecide) {
  // Each case holds the form, the edit texts left once stars are stripped, and the pattern sent;
  // an empty pattern means no search is made. In the second case "  A  " keeps its blanks in the
  // edit but becomes "*A*" in the pattern, "B*C" becomes "BC", and " 240 " matches 240 exactly.
  struct Case {
    SearchForm form;
    std::string artistEdit, titleEdit, pattern;
  } cases[] = {
      {{true, false, false, G("周*"), "x*", ""}, G("周"), "x*", G("*周* - * - * - *.lrc")},
      {{true, true, true, "  A  ", "B*C", " 240 "}, "  A  ", "BC", "*A* - *BC* - 240 - *.lrc"},
      {{false, true, true, "a*", G("晨光"), ""}, "a*", G("晨光"), G("* - *晨光* - * - *.lrc")},
      {{false, false, true, "A", "B", "240"}, "A", "B", ""},  // by length alone: nothing is sent
      {{true, true, false, "**", " * ", "9"}, "", "  ", ""},
  };
  // The pattern labels each failure, since it is the one field that differs between every case.
  for (const Case& c : cases) {
    SearchPattern p = MakeSearchPattern(c.form);
    EXPECT_EQ(p.artistEdit, c.artistEdit) << c.pattern;
    EXPECT_EQ(p.titleEdit, c.titleEdit) << c.pattern;
    EXPECT_EQ(p.pattern, c.pattern);
  }
}

// A column reads " <index>. <name>", then the size with "B", then the three counters;
// SelectedNameOfColumn cuts only at the first full stop, so a name holding ". " of its own
// survives, and text with no full stop gives "".
TEST(SearchRowsTest, ColumnsAsTheListShowsThemAndTheSelectedName) {
  SearchRow row{G("乗风 - 乚字歌 - 95 - vekademo.lrc"), 2000, {5, 5, 0}};
  EXPECT_EQ(SearchRowColumns(1, row),
            (std::array<std::string, 5>{G(" 1. 乗风 - 乚字歌 - 95 - vekademo.lrc"), "2000B", "5", "5", "0"}));
  EXPECT_EQ(SearchRowColumns(12, row)[0].substr(0, 5), " 12. ");
  EXPECT_EQ(SelectedNameOfColumn(SearchRowColumns(3, {"a. b - c - 1 - d.lrc", 1, {}})[0]), "a. b - c - 1 - d.lrc");
  EXPECT_EQ(SelectedNameOfColumn("no full stop"), "");
}

// A lyric of 2000 bytes: 40 lines of 50 bytes, 4 of them marks, so 46 once
// the marks are gone. Line 10's CR stands at byte 458, line 11's at 504: the
// first line end at or after byte 500, so the preview keeps 505 bytes.
constexpr std::size_t kPreviewKept = 11 * 46 - 1;
// Each lyric line is a 10-byte tag, "(", the body's first 4 bytes, "~)", its other 30 bytes, "~"
// and CR LF: 50 bytes; the plain line drops those four mark bytes, leaving 46. The body's second
// byte is a "~" inside a double-byte character, so it must stay in the plain text.
std::string LongLyric(std::string* withoutMarks) {
  std::string text, plain;
  for (int i = 0; i < 40; ++i) {
    char tag[16];
    // Seconds 01 to 40 keep every tag at exactly 10 bytes, which the 50-byte line count needs.
    std::snprintf(tag, sizeof tag, "[00:%02d.00]", i + 1);
    std::string body = G("儈") + "line " + std::to_string(100 + i) + " ";  // 儈's second byte is "~"
    body.resize(34, 'x');
    text += tag + std::string("(") + body.substr(0, 4) + "~)" + body.substr(4) + "~\r\n";
    plain += tag + body + "\r\n";
  }
  *withoutMarks = plain;
  return text;
}

TEST(PreviewTextTest, MarksGoneCutAfterByte500ThreeDotLines) {
  std::string plain;
  const std::string lyric = LongLyric(&plain);
  // 40 lines of 50 bytes: if the line layout changes, kPreviewKept no longer holds.
  ASSERT_EQ(lyric.size(), 2000u);
  const std::string dots = G("……");
  EXPECT_EQ(PreviewText(lyric), plain.substr(0, kPreviewKept) + dots + "\r\n" + dots + "\r\n" + dots);
  // A lyric shorter than 500 bytes still loses its marks ("a(b)~" reads "ab") and still gets the
  // three dot lines.
  EXPECT_EQ(PreviewText("[00:01.00]a(b)~"), "[00:01.00]ab" + dots + "\r\n" + dots + "\r\n" + dots);
  EXPECT_EQ(PreviewTitle(), G("预览Veka歌词"));
}

// LocalLyricName keeps artist and title, drops seconds and user, and turns "/" and NUL into "_":
// "../../etc - passwd - 1 - u.lrc" gives ".._.._etc - passwd.lrc". "..", "..", ".LRC" give ".. -
// ...lrc", one harmless name. A name that has not exactly four fields, or that does not end in
// .lrc, gives no local name.
TEST(SaveNamesTest, ListedNamesNeverLeaveTheChosenFolder) {
  struct NameCase {
    std::string serverName;
    std::optional<std::string> local;
  } names[] = {
      {G("乗风 - 乚字歌 - 95 - vekademo.lrc"), G("乗风 - 乚字歌.lrc")},
      {"../../etc - passwd - 1 - u.lrc", ".._.._etc - passwd.lrc"},
      {".. - .. - 1 - u.LRC", ".. - ...lrc"},
      {std::string("a\0b - c/ - 1 - u.lrc", 20), "a_b - c_.lrc"},
      {"\x81/x - y - 1 - u.lrc", "\x81_x - y.lrc"},  // a stray lead byte hides no "/"
      {"A - B - 1.lrc", std::nullopt},
      {"A-Z - B - 1 - u.lrc", std::nullopt},
      {"A - B - 1 - u.txt", std::nullopt},
  };
  for (const NameCase& c : names) EXPECT_EQ(LocalLyricName(c.serverName), c.local) << c.serverName;

  // LocalLyricPath adds exactly one "/" between folder and name, even after a trailing slash or
  // the root. It refuses ".", "..", an empty name, a name holding "/" or NUL, and an empty folder.
  struct PathCase {
    std::string folder, name;
    std::optional<std::string> path;
  } paths[] = {
      {"/music/lrc", "a - b.lrc", "/music/lrc/a - b.lrc"},
      {"/music/lrc/", "a - b.lrc", "/music/lrc/a - b.lrc"},
      {"/", "a - b.lrc", "/a - b.lrc"},
      {"/music", "..", std::nullopt},
      {"/music", ".", std::nullopt},
      {"/music", "", std::nullopt},
      {"/music", "../x.lrc", std::nullopt},
      {"/music", std::string("x\0.lrc", 6), std::nullopt},
      {"", "x.lrc", std::nullopt},
  };
  for (const PathCase& c : paths) EXPECT_EQ(LocalLyricPath(c.folder, c.name), c.path) << c.folder << " " << c.name;
  EXPECT_EQ(SaveFolderPrompt("a - b.lrc"), G("选择歌词文件 \"a - b.lrc\" 保存路径..."));
}

// The second argument is the account's points (see the save test below): one point lets the button
// act, none does not, and a first argument of 0 stops it even with 5 points.
TEST(LyricOpRulesTest, ButtonsAndTheRatingFlag) {
  EXPECT_TRUE(SaveButtonActs(2, 1));
  EXPECT_FALSE(SaveButtonActs(2, 0));
  EXPECT_FALSE(SaveButtonActs(0, 5));
  // TryBegin succeeds once and then refuses until End, so a second click while a rating runs is
  // dropped, not queued.
  RatingBusyFlag busy;
  EXPECT_TRUE(busy.TryBegin());
  EXPECT_FALSE(busy.TryBegin()) << "a second rating while one runs is ignored";
  busy.End();
  EXPECT_TRUE(busy.TryBegin());
}

// ---- Against the lyric space -------------------------------------------------

class LyricSpaceTest : public ::testing::Test {
 protected:
  // One SpaceServers serves the whole suite and its files outlive each test, so every test puts
  // lyrics under names no other test uses.
  static void SetUpTestSuite() { space_ = new test::SpaceServers(); }
  static void TearDownTestSuite() {
    delete space_;
    space_ = nullptr;
  }
  // If the servers failed to start, each test stops here instead of waiting out network timeouts.
  void SetUp() override { ASSERT_EQ(space().failure(), ""); }

  static const test::SpaceServers& space() { return *space_; }
  static SpaceConfig Config() { return test::ConfigFor(space().Endpoint()); }
  // Clears the record on each call, so widths holds only the reports of the operation that took
  // this callback.
  ProgressReport Widths() {
    widths.clear();
    return [this](int32_t w) { widths.push_back(w); };
  }
  // A fresh generation ticket per call: only a later Advance can cancel it.
  std::optional<LyricOpResult> Op(LyricOp op, const std::string& name) {
    return RunLyricOp(Config(), op, name, generation.Begin(), Widths());
  }
  // The counter file sits beside the lyric in "vlrc/", with ".lrc" swapped for ".vek"; the
  // dereference needs that file to exist.
  std::string Stats(const std::string& lyric) {
    return *space().FileBytes("vlrc/" + lyric.substr(0, lyric.size() - 4) + ".vek");
  }
  // Sorted, because directory iteration order is unspecified.
  static std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static test::SpaceServers* space_;
  OperationGeneration generation;
  std::vector<int32_t> widths;
};
test::SpaceServers* LyricSpaceTest::space_ = nullptr;

// The five-field name matches the pattern's "*" fields and is listed, even though it can never be
// opened.
TEST_F(LyricSpaceTest, SearchListsTheMatchesWithTheirCountersInTheServersOrder) {
  space().PutFile(G("vlrc/搜索A-Z - 五段 - 60 - u.lrc"), "[00:01.00]x");  // five fields: listed all the same
  space().PutFile(G("vlrc/搜索A-Z - 五段 - 60 - u.vek"), "4-1-1");
  space().PutFile(G("vlrc/搜索歌手 - 第二 - 240 - u.lrc"), "[00:01.00]y");
  space().PutFile(G("vlrc/搜索歌手 - 第二 - 240 - u.vek"), "7-9-1");
  space().PutFile(G("vlrc/搜索歌手 - 第二 - 24 - u.lrc"), "[00:01.00]z");
  std::vector<std::string> reported;
  auto onRow = [&](int index, const SearchRow& row) { reported.push_back(SearchRowColumns(index, row)[0]); };
  const std::string pattern = MakeSearchPattern({true, false, false, G("搜索"), "", ""}).pattern;
  std::optional<std::vector<SearchRow>> rows = SearchLyrics(Config(), pattern, generation.Begin(), Widths(), onRow);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u);
  // One width per step of the search, in steps of 16 from 0 to 64, whatever the number of matches.
  EXPECT_EQ(widths, (std::vector<int32_t>{0, 16, 32, 48, 64}));
  std::map<std::string, std::string> found;
  for (const SearchRow& r : *rows) found[r.name] = std::to_string(r.size) + " " + r.stats.Text();
  EXPECT_EQ(found[G("搜索A-Z - 五段 - 60 - u.lrc")], "11 4-1-1");
  // Stored as 7-9-1, read back normalised, as ParseLyricStats does.
  EXPECT_EQ(found[G("搜索歌手 - 第二 - 240 - u.lrc")], "11 7-7-0");
  EXPECT_EQ(found[G("搜索歌手 - 第二 - 24 - u.lrc")], "11 0-0-0") << "no counter file";
  EXPECT_EQ(reported.size(), 3u);
  EXPECT_EQ(reported[0].substr(0, 4), " 1. ");

  // Seconds match exactly: 240 is not 24.
  rows = SearchLyrics(Config(), MakeSearchPattern({true, false, true, G("搜索"), "", "240"}).pattern,
                      generation.Begin(), nullptr);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].name, G("搜索歌手 - 第二 - 240 - u.lrc"));

  // A newer search stops this one before its next match: nothing more is reported.
  reported.clear();
  // Advancing the generation inside the row callback makes this search's ticket stale: the search
  // returns no rows at all, and the second match is never reported.
  auto cancelOnFirst = [&](int, const SearchRow& row) {
    reported.push_back(row.name);
    generation.Advance();
  };
  EXPECT_FALSE(SearchLyrics(Config(), pattern, generation.Begin(), nullptr, cancelOnFirst));
  EXPECT_EQ(reported.size(), 1u);
}

// The file is padded with blanks on both sides; the preview trims them before cutting, since the
// expected text starts with the plain lyric.
TEST_F(LyricSpaceTest, PreviewShowsTheBeginningAndCountsNothing) {
  std::string plain;
  const std::string lyric = LongLyric(&plain);
  const std::string name = G("预览 - 两千字节 - 100 - u.lrc");
  space().PutFile("vlrc/" + name, "  " + lyric + "  ");
  space().PutFile(G("vlrc/预览 - 两千字节 - 100 - u.vek"), "3-1-1");
  std::optional<LyricOpResult> r = Op(LyricOp::kPreview, name);
  ASSERT_TRUE(r && r->done);
  const std::string dots = G("……");
  EXPECT_EQ(r->text, plain.substr(0, kPreviewKept) + dots + "\r\n" + dots + "\r\n" + dots);
  EXPECT_EQ(widths, (std::vector<int32_t>{0, 16, 32, 48, 64}));
  // A preview leaves the counters as they were.
  EXPECT_EQ(Stats(name), "3-1-1");
}

// Three names: one with three fields, one with five (its artist holds "-"), and one valid name.
TEST_F(LyricSpaceTest, NamesWithoutFourFieldsAreListedButNeverOpened) {
  test::FakeFtpServer fake(ServingFiles({{"A - B - 1.lrc", "[00:01.00]a"},
                                         {"A-Z - B - 1 - u.lrc", "[00:01.00]b"},
                                         {"A - B - 1 - u.lrc", "[00:01.00]c"}}));
  SpaceConfig config;
  config.port = fake.port();
  config.timeoutMs = 3000;
  // Both name boxes off: nothing is sent.
  std::optional<std::vector<SearchRow>> rows =
      SearchLyrics(config, MakeSearchPattern({false, false, true, "A", "B", "1"}).pattern, generation.Begin(), Widths());
  // With neither name box ticked the pattern is empty, and the search returns no rows without
  // connecting or reporting a width.
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->empty());
  EXPECT_TRUE(widths.empty());
  EXPECT_EQ(fake.Connections(), 0);
  rows = SearchLyrics(config, MakeSearchPattern({true, false, false, "A", "", ""}).pattern, generation.Begin(), nullptr);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u) << "the three-field name cannot match the four-part pattern";
  const int connections = fake.Connections();
  // Both bad names end with done false before any connection is made, for every operation.
  for (const std::string name : {"A - B - 1.lrc", "A-Z - B - 1 - u.lrc"}) {
    for (LyricOp op : {LyricOp::kPreview, LyricOp::kImport, LyricOp::kSave}) {
      std::optional<LyricOpResult> r = RunLyricOp(config, op, name, generation.Begin(), Widths());
      ASSERT_TRUE(r);
      EXPECT_FALSE(r->done) << name;
      EXPECT_TRUE(widths.empty()) << "no control changes";
    }
  }
  EXPECT_EQ(fake.Connections(), connections) << "nothing was asked of the server";
  // The valid name against the same server opens normally, so the refusals above come from the
  // names alone.
  EXPECT_TRUE(RunLyricOp(config, LyricOp::kPreview, "A - B - 1 - u.lrc", generation.Begin(), nullptr)->done);
}

TEST_F(LyricSpaceTest, ImportCountsADownloadAndAllowsOneRating) {
  const std::string name = G("导入 - 一次评分 - 30 - u.lrc");
  space().PutFile("vlrc/" + name, G("[ti:一次]\r\n[00:01.00]第一行\r\n[00:03.00]第二行\r\n"));
  space().PutFile(G("vlrc/导入 - 一次评分 - 30 - u.vek"), "5-9-1");
  std::optional<LyricOpResult> r = Op(LyricOp::kImport, name);
  ASSERT_TRUE(r && r->done);
  EXPECT_EQ(r->text, CompileLyrics(G("[ti:一次]\r\n[00:01.00]第一行\r\n[00:03.00]第二行\r\n")));
  // The stored 5-9-1 is normalised to 5-5-0, then the download raises the first counter to 6-5-0;
  // the normalised values are written back.
  EXPECT_EQ(Stats(name), "6-5-0") << "normalised, then one download";

  // The UI thread: the lyric of a song without one, and the name to rate.
  LyricDocument doc;
  // The import's text is compiled, so it loads as a document whose last line index, minus one, is
  // 2.
  ASSERT_TRUE(LoadSpaceLyric(doc, r->text, 30000));
  EXPECT_EQ(doc.lastLine - 1, 2);
  std::string pendingRatingName = r->name;

  RatingBusyFlag busy;
  // std::exchange hands the name over once and empties it. The first, good rating raises the
  // second counter from 5 to 6. The second call gets an empty name and changes nothing, yet still
  // clears the busy flag.
  for (bool good : {true, false}) {
    ASSERT_TRUE(busy.TryBegin());
    RateLyric(Config(), std::exchange(pendingRatingName, {}), good, busy);
    EXPECT_FALSE(busy.Busy());
  }
  EXPECT_EQ(Stats(name), "6-6-0") << "the second rating found no name";

  // A lyric without any time tag is not imported and not counted.
  const std::string untimed = G("导入 - 无标签 - 30 - u.lrc");
  space().PutFile("vlrc/" + untimed, "just words");
  space().PutFile(G("vlrc/导入 - 无标签 - 30 - u.vek"), "1-0-0");
  r = Op(LyricOp::kImport, untimed);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->done);
  EXPECT_EQ(Stats(untimed), "1-0-0");

  // A newer operation cancels: nothing is returned or counted.
  std::optional<LyricOpResult> cancelled = RunLyricOp(
      Config(), LyricOp::kImport, name, generation.Begin(), [&](int32_t w) { if (w == 48) generation.Advance(); });
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(Stats(name), "6-6-0");
}

// The account has its last point; the save must take it and then disable the button.
TEST_F(LyricSpaceTest, SaveWithTheLastPointThenTheButtonDoesNothing) {
  space().PutFile("user/lastpoint.use", "Pass:password1\r\nHint:q\r\nAnsw:a\r\nPoin:1\r\nDate:AD01-01-2026");
  const std::string name = G("保存 - 最后一点 - 200 - u.lrc");
  const std::string lyric = G("[00:01.00]保存(的)~歌词\r\n");
  space().PutFile("vlrc/" + name, "  " + lyric + " ");
  space().PutFile(G("vlrc/保存 - 最后一点 - 200 - u.vek"), "2-0-0");
  test::TempDir folder;
  AccountSession account;
  account.userName = "lastpoint";
  account.points = 1;

  ASSERT_TRUE(SaveButtonActs(2, account.points));
  std::optional<LyricOpResult> fetched = Op(LyricOp::kSave, name);
  ASSERT_TRUE(fetched && fetched->done);
  EXPECT_EQ(fetched->localName, G("保存 - 最后一点.lrc"));
  // The fetch half only reads; the charge and the count wait for SaveLyric, once a folder is
  // chosen.
  EXPECT_EQ(Stats(name), "2-0-0") << "nothing is charged before the folder is chosen";
  std::optional<SaveOutcome> saved =
      SaveLyric(Config(), *fetched, ProgramPath(folder.path().string()), account.userName, generation.Begin(), nullptr);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->result, SaveResult::kWritten);
  EXPECT_TRUE(saved->charged);
  if (saved->charged) account.points -= 1;
  const fs::path file = folder.path() / DiskPath(G("保存 - 最后一点.lrc"));
  EXPECT_EQ(saved->path, ProgramPath(file.string()));
  // The saved file is the server text with its blanks trimmed but its marks kept, unlike the
  // preview.
  EXPECT_EQ(ReadDiskFileBytes(file.string(), 1 << 16), lyric) << "the raw text without its blanks";
  EXPECT_TRUE(GetFileAttributes(saved->path).readOnly);
  // One save: the download counter goes from 2 to 3 and the user's Poin from 1 to 0.
  EXPECT_EQ(Stats(name), "3-0-0");
  EXPECT_EQ(space().FileBytes("user/lastpoint.use"),
            "Pass:password1\r\nHint:q\r\nAnsw:a\r\nPoin:0\r\nDate:AD01-01-2026");
  EXPECT_EQ(account.points, 0);
  EXPECT_FALSE(SaveButtonActs(2, account.points));
}

// Lyrics whose user field is VEKA, in either case, with either case of ".lrc", are saved without
// charging a point.
TEST_F(LyricSpaceTest, TheSpacesOwnLyricsAreFree) {
  space().PutFile("user/freeuser.use", "Pass:password1\r\nHint:q\r\nAnsw:a\r\nPoin:3\r\nDate:AD01-01-2026");
  const std::string name = G("hTonal乐队 - 晨光小调 - 0 - VEKA.lrc");
  const std::string lower = G("免费 - 小写 - 0 - veka.LRC");
  space().PutFile("vlrc/" + lower, "[00:01.00]a");
  space().PutFile(G("vlrc/免费 - 小写 - 0 - veka.vek"), "1-0-0");
  test::TempDir folder;
  for (const std::string& lyric : {name, lower}) {
    std::optional<LyricOpResult> fetched = Op(LyricOp::kSave, lyric);
    ASSERT_TRUE(fetched && fetched->done);
    std::optional<SaveOutcome> saved =
        SaveLyric(Config(), *fetched, ProgramPath(folder.path().string()), "freeuser", generation.Begin(), nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->result, SaveResult::kWritten);
    EXPECT_FALSE(saved->charged);
  }
  // The counters of the first lyric, which SpaceServers already holds, read 12-3-1 after its free
  // save.
  EXPECT_EQ(Stats(name), "12-3-1");
  // Saving the lower-case free lyric leaves its counters at 1-0-0: it is not counted.
  EXPECT_EQ(*space().FileBytes(G("vlrc/免费 - 小写 - 0 - veka.vek")), "1-0-0");
  EXPECT_NE(space().FileBytes("user/freeuser.use")->find("Poin:3"), std::string::npos);
  EXPECT_EQ(Entries(folder.path()), (std::vector<std::string>{DiskPath(G("hTonal乐队 - 晨光小调.lrc")),
                                                               DiskPath(G("免费 - 小写.lrc"))}));
}

// A directory with the target's name makes the final rename fail.
TEST_F(LyricSpaceTest, AWriteThatFailsIsChargedAndSaidSoNeverHalfDone) {
  space().PutFile("user/failwrite.use", "Pass:password1\r\nHint:q\r\nAnsw:a\r\nPoin:5\r\nDate:AD01-01-2026");
  const std::string name = G("失败 - 写入 - 10 - u.lrc");
  space().PutFile("vlrc/" + name, "[00:01.00]a");
  space().PutFile(G("vlrc/失败 - 写入 - 10 - u.vek"), "0-0-0");
  test::TempDir folder;
  // A folder where the file should go: the rename cannot replace it.
  fs::create_directory(folder.path() / DiskPath(G("失败 - 写入.lrc")));
  std::optional<LyricOpResult> fetched = Op(LyricOp::kSave, name);
  ASSERT_TRUE(fetched && fetched->done);
  std::optional<SaveOutcome> saved =
      SaveLyric(Config(), *fetched, ProgramPath(folder.path().string()), "failwrite", generation.Begin(), nullptr);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->result, SaveResult::kWriteFailed);
  // The charge happens before the write, so a failed write still costs a point and a count: 0-0-0
  // becomes 1-0-0, and Poin goes from 5 to 4.
  EXPECT_TRUE(saved->charged);
  EXPECT_EQ(Stats(name), "1-0-0");
  EXPECT_NE(space().FileBytes("user/failwrite.use")->find("Poin:4"), std::string::npos);
  // The temporary file is removed on failure: only the blocking directory remains, still empty.
  EXPECT_EQ(Entries(folder.path()), (std::vector<std::string>{DiskPath(G("失败 - 写入.lrc"))})) << "no temporary";
  EXPECT_TRUE(fs::is_empty(folder.path() / DiskPath(G("失败 - 写入.lrc"))));
}

// Over 2048 bytes, so the download reports progress at 1024 and at 2048 bytes.
TEST_F(LyricSpaceTest, BackgroundFetchLoadsTheSongsLyricUnlessTheSongChanged) {
  std::string body = G("[ti:后台]\r\n");
  for (int i = 0; i < 100; ++i) {
    body += "[0" + std::to_string(i / 50) + ":" + std::to_string(10 + i % 50) + ".00]" + G("后台歌词第") + "x\r\n";
  }
  ASSERT_GT(body.size(), 2048u);
  space().PutFile(G("veka/后台 - 取词 - 215.lrc"), body);
  std::optional<std::string> compiled = FetchSongLyric(Config(), G("后台 - 取词 - 215"), generation.Begin(), Widths());
  ASSERT_TRUE(compiled);
  EXPECT_EQ(*compiled, CompileLyrics(body));
  const int64_t size = static_cast<int64_t>(body.size());
  // Widths 0 to 8 come in steps of 2 before the transfer; during it each 1024 bytes add 8 times
  // the share received, then 16 is reported twice. For 1024 bytes of a 2500-byte file that is 8 +
  // 8192 / 2500, which is 11.
  EXPECT_EQ(widths, (std::vector<int32_t>{0, 2, 4, 6, 8, static_cast<int32_t>(8 + 8 * 1024 / size),
                                          static_cast<int32_t>(8 + 8 * 2048 / size), 16, 16}));
  LyricDocument doc;
  EXPECT_TRUE(LoadSpaceLyric(doc, *compiled, 215000));
  EXPECT_EQ(doc.loaded, 2);
  EXPECT_EQ(doc.lastLine - 1, 100);

  // The song's "*" artist matches any; a song the space lacks gets "".
  EXPECT_EQ(FetchSongLyric(Config(), G("* - 取词 - 215"), generation.Begin(), nullptr), compiled);
  EXPECT_EQ(FetchSongLyric(Config(), G("后台 - 没有 - 215"), generation.Begin(), Widths()), "");
  // A song the space lacks stops after the listing step at width 4 and returns "", not a
  // cancellation.
  EXPECT_EQ(widths, (std::vector<int32_t>{0, 2, 4}));

  // Another song opened while the file arrives: dropped, the strips untouched after.
  auto changeSong = [&](int32_t w) {
    widths.push_back(w);
    if (w == 8) generation.Advance();
  };
  widths.clear();
  EXPECT_FALSE(FetchSongLyric(Config(), G("后台 - 取词 - 215"), generation.Begin(), changeSong));
  EXPECT_EQ(widths, (std::vector<int32_t>{0, 2, 4, 6, 8}));
}

// ---- Hostile listed names ----------------------------------------------------

TEST(HostileNamesTest, ASavedLyricStaysInTheChosenFolder) {
  // The fake server lists names holding ".." and "/", which a real folder listing would not give.
  test::FakeFtpServer fake(ServingFiles({{".. - .. - 0 - VEKA.lrc", "[00:01.00]dots"},
                                         {"../../escape - x - 0 - VEKA.lrc", "[00:01.00]slash"},
                                         {"/tmp/abs - x - 0 - VEKA.lrc", "[00:01.00]absolute"}}));
  SpaceConfig config;
  config.port = fake.port();
  config.timeoutMs = 3000;
  test::TempDir outer;
  const fs::path folder = outer.path() / "a" / "b";
  fs::create_directories(folder);
  OperationGeneration generation;
  std::optional<std::vector<SearchRow>> rows = SearchLyrics(config, "* - * - 0 - *.lrc", generation.Begin(), nullptr);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u) << "the server lists them all";
  for (const SearchRow& row : *rows) {
    std::optional<LyricOpResult> fetched = RunLyricOp(config, LyricOp::kSave, row.name, generation.Begin(), nullptr);
    ASSERT_TRUE(fetched);
    // Only ".. - .. - 0 - VEKA.lrc" is fetched; it is saved as ".. - ...lrc" inside the folder.
    if (!fetched->done) continue;  // a name holding "/" names no file of the folder: never fetched
    std::optional<SaveOutcome> saved =
        SaveLyric(config, *fetched, ProgramPath(folder.string()), "u", generation.Begin(), nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->result, SaveResult::kWritten) << row.name;
    EXPECT_EQ(fs::path(DiskPath(saved->path)).parent_path(), folder);
  }
  EXPECT_EQ(ReadDiskFileBytes((folder / ".. - ...lrc").string(), 100), "[00:01.00]dots");
  std::size_t everything = 0;
  // Counts every entry under outer, so a file written above or beside folder would change the
  // total.
  for (auto it = fs::recursive_directory_iterator(outer.path()); it != fs::recursive_directory_iterator(); ++it) {
    ++everything;
  }
  EXPECT_EQ(everything, 3u) << "a, a/b and the one lyric";
  // A fetched text whose name the server slipped a "/" into is still kept inside.
  LyricOpResult forged;
  forged.done = true;
  forged.op = LyricOp::kSave;
  forged.name = "../../escape - x - 0 - VEKA.lrc";
  forged.text = "forged";
  forged.localName = "../../escape - x.lrc";
  std::optional<SaveOutcome> refused = SaveLyric(config, forged, ProgramPath(folder.string()), "u", generation.Begin(), nullptr);
  ASSERT_TRUE(refused);
  // The guard ends the save quietly rather than as a failed write, and no file appears two levels
  // up.
  EXPECT_EQ(refused->result, SaveResult::kEndedQuietly);
  EXPECT_FALSE(fs::exists(outer.path() / "escape - x.lrc"));
}

}  // namespace
}  // namespace htonal

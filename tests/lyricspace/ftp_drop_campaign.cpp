// The FTP drop campaign (scripts/ftp-drop-campaign.sh): every lyric-space
// operation, run as an htonal-space command against the server kit, with the
// control connection dropped at each of its FTP commands in turn, once before
// the command reaches the server and once after the server acted on it with
// its answer lost (DroppingFtpProxy). Every run must end within its bound, by
// itself (no signal), with exit 0 or 1; exit 0 only with the output and the
// files of an undisturbed run; and every file, on the server and in the local
// folders, must be whole: as it was before or as the undisturbed run left it.
//
// HTONAL_DROP_STRIDE=k drops only at every k-th command (the short run);
// HTONAL_DROP_FTP_MODE=passive runs the commands in passive mode;
// HTONAL_DROP_VERBOSE=1 prints every run's exit and time.
// Prints one line per operation:
//   ftp-drop: MODE OP commands K runs R hangs H crashes C wrong-exits W half-written X slowest S ms
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lyricspace/dropping_ftp_proxy.h"
#include "lyricspace/space_servers.h"
#include "test_support.h"

namespace htonal {
namespace {

namespace fs = std::filesystem;
using test::G;
using Files = std::map<std::string, std::string>;  // relative path, bytes

// Far beyond what a dropped connection may cost (each network step is bounded
// by the 30 s time-out): only a hang gets here.
constexpr auto kRunLimit = std::chrono::seconds(100);
// The shared user who saves and uploads, with one point to spend.
constexpr std::string_view kSaverRecord = "Pass:password1\r\nHint:q\r\nAnsw:a\r\nPoin:1\r\nDate:AD01-01-2026";

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file under root; hidden ones only when asked (the FTP server keeps a
// partial upload in a hidden file beside its target: its business, not ours).
Files Snapshot(const fs::path& root, bool withHidden) {
  Files files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    if (!withHidden && entry.path().filename().string().starts_with(".")) continue;
    files[fs::relative(entry.path(), root).string()] = Bytes(entry.path());
  }
  return files;
}

// The files of `now` that are neither as `before` nor as `after` had them.
std::vector<std::string> HalfWritten(const Files& now, const Files& before, const Files& after) {
  std::vector<std::string> bad;
  auto same = [](const Files& files, const std::string& name, const std::string* bytes) {
    auto it = files.find(name);
    return it == files.end() ? bytes == nullptr : bytes != nullptr && it->second == *bytes;
  };
  std::vector<std::string> names;
  for (const Files* files : {&now, &before, &after}) {
    for (const auto& [name, bytes] : *files) names.push_back(name);
  }
  for (const std::string& name : names) {
    auto it = now.find(name);
    const std::string* bytes = it == now.end() ? nullptr : &it->second;
    if (!same(before, name, bytes) && !same(after, name, bytes) &&
        std::find(bad.begin(), bad.end(), name) == bad.end()) {
      bad.push_back(name);
    }
  }
  return bad;
}

struct Operation {
  std::string name;
  std::string usageMark;  // htonal-space has the command when its usage names this
  std::vector<std::string> args;  // "{out}" and "{lyric}" stand for the local files
  std::function<void(const test::SpaceServers&)> prepare = nullptr;
  // Exit 0 promises the output and the local files of an undisturbed run;
  // the server's files too, unless they are bookkeeping done after the
  // promised result (a saved lyric's download counter and the point paid).
  bool serverMayLag = false;
  // Outputs that exit 0 may also come with when nothing changed anywhere: an
  // operation whose loss is quiet by design (a search shows what it found,
  // counters it could not read as 0-0-0; a lost rating leaves the counters).
  std::function<std::vector<std::string>(const std::string& undisturbed)> quietOutputs = nullptr;
};

// A search that found nothing, or its one row with unread counters.
std::vector<std::string> QuietSearch(const std::string& undisturbed) {
  std::string unread = undisturbed;
  const std::size_t counters = unread.find("B\t");
  if (counters != std::string::npos) unread.replace(counters + 2, std::string::npos, "0\t0\t0\n");
  return {"", unread};
}
// The counters as they were before the rating.
std::vector<std::string> QuietRating(const std::string&) { return {"12-3-1\n"}; }

void PutSaver(const test::SpaceServers& space) { space.PutFile("user/saver.use", kSaverRecord); }
void PutUpdate(const test::SpaceServers& space) {
  space.PutFile("info/1.3.udt", "");
  space.PutFile("info/hTonal1.3.exe", std::string(200000, 'x'));
}

const std::string kNightOwls = "Night Owls - Slow River - 184 - vekademo.lrc";  // counters 0-0-0
const std::string kDawn = "hTonal乐队 - 晨光小调 - 0 - VEKA.lrc";              // counters 12-3-1

const Operation kOperations[] = {
    {.name = "register", .usageMark = "register NAME", .args = {"register", "dropuser", "password1", "my question", "blue"}},
    {.name = "login", .usageMark = "login NAME", .args = {"login", "vekademo", "vekademo1"}},
    {.name = "hint", .usageMark = "hint NAME", .args = {"hint", "vekademo"}},
    {.name = "answer_login", .usageMark = "answer-login NAME", .args = {"answer-login", "vekademo", "favourite colour", "blue"}},
    {.name = "modify", .usageMark = "modify NAME",
     .args = {"modify", "vekademo", "vekademo1", "vekademo2", "new question", "crimson"}},
    {.name = "stats_read", .usageMark = "stats NAME", .args = {"stats", kDawn}},
    {.name = "stats_update", .usageMark = "stats NAME", .args = {"stats", kNightOwls, "--add", "download"}},
    {.name = "update_check", .usageMark = "update-check", .args = {"update-check", "--app-path", "{out}"}, .prepare = PutUpdate},
    {.name = "search", .usageMark = "search [", .args = {"search", "--artist", "乗风"}, .quietOutputs = QuietSearch},
    {.name = "preview", .usageMark = "preview NAME", .args = {"preview", kNightOwls}},
    {.name = "rate", .usageMark = "rate NAME", .args = {"rate", kDawn, "good"}, .quietOutputs = QuietRating},
    {.name = "save", .usageMark = "save NAME",
     .args = {"save", "乗风 - 乚字歌 - 95 - vekademo.lrc", "{out}", "--user", "saver", "--password", "password1"},
     .prepare = PutSaver, .serverMayLag = true},
    {.name = "fetch", .usageMark = "fetch SONGPATH", .args = {"fetch", "/music/hTonal - 示例歌曲.mp3", "--length", "38500"}},
    {.name = "upload", .usageMark = "upload LYRICFILE",
     .args = {"upload", "{lyric}", "--artist", "歌手", "--title", "曲名", "--seconds", "240", "--user", "saver", "--password",
              "password1"},
     .prepare = PutSaver},
};

struct CommandRun {
  int status = -1;
  std::string output;
  std::chrono::milliseconds elapsed{0};
  bool dropped = false;
  int commands = 0;
};

struct Tally {
  int runs = 0, hangs = 0, crashes = 0, wrongExits = 0, halfWritten = 0;
  std::chrono::milliseconds slowest{0};
};

// HTONAL_DROP_FTP_MODE: "active" (the default) or "passive".
std::string FtpMode() {
  const char* text = std::getenv("HTONAL_DROP_FTP_MODE");
  return text != nullptr && std::string_view(text) == "passive" ? "passive" : "active";
}

int Stride() {
  const char* text = std::getenv("HTONAL_DROP_STRIDE");
  const int stride = text != nullptr ? std::atoi(text) : 1;
  return stride > 0 ? stride : 1;
}

class FtpDropCampaign : public ::testing::TestWithParam<std::size_t> {
 protected:
  static void SetUpTestSuite() {
    space_ = new test::SpaceServers({.withDateServer = true, .fixedDate = "Tue, 15 Jul 2008 16:00:00 GMT"});
    if (space_->failure().empty()) initial_ = new Files(Snapshot(space_->root(), true));
  }
  static void TearDownTestSuite() {
    delete initial_;
    delete space_;
  }

  void SetUp() override {
    ASSERT_EQ(space_->failure(), "");
    fs::create_directories(local_.path() / "out");
    local_.Write("mine.lrc", G("[00:01.00]我的(歌)~词\r\n"));
  }

  // The space and the local folder as they were (also the server's hidden files).
  void Restore(const Files& space, const Files& local) {
    for (const auto& [name, bytes] : Snapshot(space_->root(), true)) {
      if (!space.contains(name)) fs::remove(space_->root() / name);
    }
    for (const auto& [name, bytes] : space) {
      if (space_->FileBytes(name) != bytes) space_->PutFile(name, bytes);
    }
    for (const auto& [name, bytes] : Snapshot(local_.path(), true)) {
      if (!local.contains(name)) fs::remove(local_.path() / name);
    }
    for (const auto& [name, bytes] : local) {
      if (Bytes(local_.path() / name) != bytes) local_.Write(name, bytes);
    }
  }

  CommandRun Start(const Operation& op, int dropAt, test::DroppingFtpProxy::Drop drop) {
    test::DroppingFtpProxy proxy(space_->ftpPort(), dropAt, drop);
    std::vector<std::string> argv = {"env",
                                     "HTONAL_SPACE_HOST=127.0.0.1",
                                     "HTONAL_SPACE_PORT=" + std::to_string(proxy.port()),
                                     "HTONAL_SPACE_PASSWORD=" + std::string(test::kSpacePassword),
                                     "HTONAL_DATE_HOST=127.0.0.1",
                                     "HTONAL_DATE_PORT=" + std::to_string(space_->datePort()),
                                     "HTONAL_OFFLINE=0",
                                     "HTONAL_SPACE_FTP_MODE=" + FtpMode(),
                                     HTONAL_SPACE_BINARY};
    for (const std::string& arg : op.args) {
      if (arg == "{out}") argv.push_back((local_.path() / "out").string());
      else if (arg == "{lyric}") argv.push_back((local_.path() / "mine.lrc").string());
      else argv.push_back(arg);
    }
    const auto start = std::chrono::steady_clock::now();
    test::ProgramResult r = test::RunProgram(argv, kRunLimit);
    CommandRun run{r.status, r.output};
    run.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    run.dropped = proxy.Dropped();
    run.commands = proxy.Commands();
    return run;
  }

  static test::SpaceServers* space_;
  static Files* initial_;
  test::TempDir local_;
};

test::SpaceServers* FtpDropCampaign::space_ = nullptr;
Files* FtpDropCampaign::initial_ = nullptr;

TEST_P(FtpDropCampaign, EveryDroppedStepEndsCleanly) {
  const Operation& op = kOperations[GetParam()];
  const std::string usage = test::RunProgram({HTONAL_SPACE_BINARY}, kRunLimit).output;
  if (usage.find(op.usageMark) == std::string::npos) {
    std::cout << "ftp-drop: " << FtpMode() << " " << op.name << " skipped: htonal-space has no such command" << std::endl;
    GTEST_SKIP();
  }
  const Files noLocal = Snapshot(local_.path(), true);
  Restore(*initial_, noLocal);
  if (op.prepare) op.prepare(*space_);
  const Files before = Snapshot(space_->root(), false);
  const Files beforeAll = Snapshot(space_->root(), true);

  const CommandRun clean = Start(op, 0, test::DroppingFtpProxy::Drop::kBefore);
  ASSERT_EQ(clean.status, 0) << "the undisturbed run must succeed: " << clean.output;
  ASSERT_GT(clean.commands, 0);
  const Files after = Snapshot(space_->root(), false);
  const Files afterLocal = Snapshot(local_.path(), true);

  Tally tally;
  const int stride = Stride();
  const bool verbose = std::getenv("HTONAL_DROP_VERBOSE") != nullptr;
  for (int at = 1 + static_cast<int>(GetParam()) % stride; at <= clean.commands; at += stride) {
    for (auto drop : {test::DroppingFtpProxy::Drop::kBefore, test::DroppingFtpProxy::Drop::kAfter}) {
      Restore(beforeAll, noLocal);
      const CommandRun run = Start(op, at, drop);
      const std::string where = op.name + " dropped " + (drop == test::DroppingFtpProxy::Drop::kBefore ? "before" : "after") +
                                " command " + std::to_string(at) + ": ";
      ++tally.runs;
      tally.slowest = std::max(tally.slowest, run.elapsed);
      if (run.status == -1 && run.elapsed >= kRunLimit) {
        ++tally.hangs;
        ADD_FAILURE() << where << "did not end within " << kRunLimit.count() << " s";
        continue;
      }
      if (run.status == -1) {
        ++tally.crashes;
        ADD_FAILURE() << where << "ended by a signal: " << run.output;
        continue;
      }
      const Files space = Snapshot(space_->root(), false);
      const Files local = Snapshot(local_.path(), true);
      std::vector<std::string> half = HalfWritten(space, before, after);
      for (const std::string& name : HalfWritten(local, noLocal, afterLocal)) half.push_back("local " + name);
      if (!half.empty()) {
        ++tally.halfWritten;
        ADD_FAILURE() << where << "half-written: " << testing::PrintToString(half);
      }
      const bool asUndisturbed =
          run.output == clean.output && local == afterLocal && (op.serverMayLag || space == after);
      const std::vector<std::string> quiet = op.quietOutputs ? op.quietOutputs(clean.output) : std::vector<std::string>{};
      const bool quietlyLost = space == before && local == noLocal &&
                               std::find(quiet.begin(), quiet.end(), run.output) != quiet.end();
      if (verbose) std::cout << where << "exit " << run.status << ", " << run.elapsed.count() << " ms" << std::endl;
      if (!(run.status == 1 || (run.status == 0 && (asUndisturbed || quietlyLost)))) {
        ++tally.wrongExits;
        ADD_FAILURE() << where << "exit " << run.status << (run.status == 0 ? " without the undisturbed outcome" : "")
                      << ":\n" << run.output << "undisturbed:\n" << clean.output;
      }
      EXPECT_TRUE(run.dropped || run.commands < at) << where << "the drop never came";
    }
  }
  std::cout << "ftp-drop: " << FtpMode() << " " << op.name << " commands " << clean.commands << " runs " << tally.runs << " hangs "
            << tally.hangs << " crashes " << tally.crashes << " wrong-exits " << tally.wrongExits << " half-written "
            << tally.halfWritten << " slowest " << tally.slowest.count() << " ms" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Operations, FtpDropCampaign,
                         ::testing::Range<std::size_t>(0, std::size(kOperations)),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return kOperations[info.param].name; });

}  // namespace
}  // namespace htonal

// A lyric-space server that stops answering at any step of any operation:
// the operation ends by itself, quietly, and leaves no half-written file
// behind. Each case has a fake server of its own that falls silent for good
// at one command; the cases run side by side, since each waits out the
// silence limit of its steps.
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "lyricspace/fake_ftp_server.h"
#include "lyricspace/lyric_search.h"
#include "lyricspace/lyric_upload.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace htonal {
namespace {

namespace fs = std::filesystem;
using Fault = test::FakeFtpServer::Fault;

constexpr std::string_view kLyricName = "Singer - Song - 200 - user1.lrc";
constexpr std::string_view kLocalName = "Singer - Song.lrc";

std::string LyricText() {
  std::string text;
  for (int i = 0; i < 120; ++i) text += "[00:" + std::to_string(10 + i % 50) + ".00]a line of the song\r\n";
  return text;
}

test::FakeFtpServer::Plan SpacePlan(std::string verb, int occurrence, Fault fault = Fault::kNone) {
  test::FakeFtpServer::Plan plan;
  plan.fault = fault;
  plan.silentAtVerb = std::move(verb);
  plan.silentAtOccurrence = occurrence;
  plan.files = {{std::string(kLyricName), LyricText()},
                {"Singer - Song - 200 - user1.vek", "3-1-0"},
                {"Singer - Song - 200.lrc", LyricText()},
                {"user1.use", "Pass:password1\r\nHint:q\r\nAnsw:a\r\nPoin:5\r\nDate:AD01-01-2026"}};
  return plan;
}

struct Case {
  std::string operation;
  std::string verb;  // the command the server stops at ("" for a stalled transfer)
  int occurrence;
  Fault fault;
  std::string outcome;
};

// What an operation came to, in a few words; a save also names what its
// folder holds.
std::string RunOperation(const std::string& operation, const SpaceConfig& config, const fs::path& folder) {
  OperationGeneration generation;
  auto done = [](const std::optional<LyricOpResult>& r) {
    return !r ? std::string("cancelled") : r->done ? "done" : "quiet";
  };
  if (operation == "search") {
    auto rows = SearchLyrics(config, "*Singer* - * - * - *.lrc", generation.Begin(), nullptr);
    if (!rows) return "cancelled";
    std::string text = "rows " + std::to_string(rows->size());
    for (const SearchRow& row : *rows) text += " " + row.stats.Text();
    return text;
  }
  if (operation == "preview") return done(RunLyricOp(config, LyricOp::kPreview, kLyricName, generation.Begin(), nullptr));
  if (operation == "import") return done(RunLyricOp(config, LyricOp::kImport, kLyricName, generation.Begin(), nullptr));
  if (operation == "save" || operation == "charge") {
    std::optional<LyricOpResult> fetched;
    if (operation == "save") {
      fetched = RunLyricOp(config, LyricOp::kSave, kLyricName, generation.Begin(), nullptr);
    } else {  // the second half alone: the lyric was fetched before the server stopped
      fetched = LyricOpResult{true, LyricOp::kSave, std::string(kLyricName), LyricText(), std::string(kLocalName)};
    }
    std::string text = done(fetched);
    if (fetched && fetched->done) {
      std::optional<SaveOutcome> saved =
          SaveLyric(config, *fetched, ProgramPath(folder.string()), "user1", generation.Begin(), nullptr);
      text += !saved ? " cancelled"
              : saved->result == SaveResult::kWritten ? " written"
              : saved->result == SaveResult::kWriteFailed ? " failed" : " quiet";
      if (saved && saved->charged) text += " charged";
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
      const bool whole = ReadDiskFileBytes(entry.path().string(), 1 << 20) == LyricText();
      text += " [" + entry.path().filename().string() + (whole ? "]" : " broken]");
    }
    return text;
  }
  if (operation == "rate") {
    RatingBusyFlag busy;
    busy.TryBegin();
    const bool rated = RateLyric(config, kLyricName, true, busy);
    return std::string(rated ? "rated" : "not rated") + (busy.Busy() ? " busy" : "");
  }
  if (operation == "fetch") {
    std::optional<std::string> compiled = FetchSongLyric(config, "Singer - Song - 200", generation.Begin(), nullptr);
    return !compiled ? "cancelled" : compiled->empty() ? "none" : "lyric";
  }
  if (operation == "upload") {
    std::optional<std::string> message =
        UploadLyric(config, {"New - Song - 100 - user1", LyricText()}, generation.Begin(), nullptr);
    return !message ? "cancelled" : message->empty() ? "no message" : GbkToUtf8(*message);
  }
  return "unknown operation";
}

TEST(LyricFaultsTest, AServerThatStopsAtAnyStepEndsTheOperationQuietly) {
  const Case cases[] = {
      // The whole operation runs when the server keeps answering.
      {"search", "", 0, Fault::kNone, "rows 1 3-1-0"},
      {"save", "", 0, Fault::kNone, "done written charged [Singer - Song.lrc]"},
      {"upload", "", 0, Fault::kNone, "上传成功！"},
      {"fetch", "", 0, Fault::kNone, "lyric"},
      // Search: at the login, the folder, the listing, a counter file.
      {"search", "USER", 1, Fault::kNone, "rows 0"},
      {"search", "PWD", 1, Fault::kNone, "rows 0"},
      {"search", "CWD", 1, Fault::kNone, "rows 0"},
      {"search", "MLSD", 1, Fault::kNone, "rows 0"},
      {"search", "", 0, Fault::kStallListing, "rows 0"},
      {"search", "RETR", 1, Fault::kNone, "rows 1 0-0-0"},
      // Preview and import: the lyric, the counter file read and written.
      {"preview", "RETR", 1, Fault::kNone, "quiet"},
      {"preview", "", 0, Fault::kStallDownload, "quiet"},
      {"import", "RETR", 2, Fault::kNone, "done"},
      {"import", "STOR", 1, Fault::kNone, "done"},
      // Save: the lyric; then, the folder chosen, every step of the charge.
      {"save", "RETR", 1, Fault::kNone, "quiet"},
      {"save", "", 0, Fault::kStallDownload, "quiet"},
      {"charge", "USER", 1, Fault::kNone, "done quiet"},
      {"charge", "CWD", 1, Fault::kNone, "done written charged [Singer - Song.lrc]"},
      {"charge", "RETR", 1, Fault::kNone, "done written charged [Singer - Song.lrc]"},
      {"charge", "STOR", 1, Fault::kNone, "done written charged [Singer - Song.lrc]"},
      {"charge", "RETR", 2, Fault::kNone, "done written charged [Singer - Song.lrc]"},
      {"charge", "STOR", 2, Fault::kNone, "done written charged [Singer - Song.lrc]"},
      // Rating: the login, the counter file read and written.
      {"rate", "USER", 1, Fault::kNone, "not rated"},
      {"rate", "RETR", 1, Fault::kNone, "rated"},
      {"rate", "STOR", 1, Fault::kNone, "rated"},
      // Background fetch: the folder, the listing, the lyric.
      {"fetch", "CWD", 1, Fault::kNone, "none"},
      {"fetch", "MLSD", 1, Fault::kNone, "none"},
      {"fetch", "", 0, Fault::kStallDownload, "none"},
      // Upload: the listing, the lyric, the counter file.
      {"upload", "USER", 1, Fault::kNone, "上传失败！"},
      {"upload", "MLSD", 1, Fault::kNone, "上传失败！"},
      {"upload", "STOR", 1, Fault::kNone, "上传失败！"},
      {"upload", "STOR", 2, Fault::kNone, "no message"},
  };
  constexpr std::size_t kCount = std::size(cases);
  std::vector<std::string> outcomes(kCount);
  std::vector<std::unique_ptr<test::TempDir>> folders;
  std::vector<std::unique_ptr<test::FakeFtpServer>> servers;
  std::vector<std::thread> runs;
  for (std::size_t i = 0; i < kCount; ++i) {
    folders.push_back(std::make_unique<test::TempDir>());
    servers.push_back(std::make_unique<test::FakeFtpServer>(SpacePlan(cases[i].verb, cases[i].occurrence, cases[i].fault)));
    SpaceConfig config;
    config.port = servers.back()->port();
    config.timeoutMs = 1000;
    runs.emplace_back([&, i, config] { outcomes[i] = RunOperation(cases[i].operation, config, folders[i]->path()); });
  }
  for (std::thread& run : runs) run.join();
  for (std::size_t i = 0; i < kCount; ++i) {
    EXPECT_EQ(outcomes[i], cases[i].outcome) << cases[i].operation << " stopped at " << cases[i].verb << " "
                                             << cases[i].occurrence;
  }
}

}  // namespace
}  // namespace htonal

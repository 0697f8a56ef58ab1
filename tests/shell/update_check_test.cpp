// The update check: the version rules, and whole checks against the server
// kit's lyric space and, for what a real server will not do on demand (a
// hostile listed name, a transfer cut off, a server that never answers),
// the fake FTP server.
#include "shell/update_check.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "lyricspace/fake_ftp_server.h"
#include "lyricspace/space_servers.h"
#include "platform/file_system.h"
#include "shell/space_for_tests.h"
#include "test_support.h"

namespace htonal {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::G;

// The program's folder as the program keeps it: GBK, ending in "/".
std::string AppFolder(const fs::path& folder) { return ProgramPath(folder.string()) + "/"; }

std::string LocalName(std::string_view version) { return "Veka音乐" + std::string(version) + ".exe"; }

TEST(UpdateVersion, OnlyALeadingNumberGreaterThanTheProgramsCounts) {
  struct Case {
    std::string title;
    std::string version;
    bool newer;
  } cases[] = {
      {"1.2", "1.2", false},   {"1.15", "1.15", false}, {"1.3", "1.3", true},       {"2", "2", true},
      {"1.10", "1.10", false}, {"1.20", "1.20", false}, {"1.2001", "1.2001", true}, {"01.3", "01.3", true},
      {"10", "10", true},      {"0.9", "0.9", false},   {"", "", false},            {".", ".", false},
      {"1.3beta", "1.3", true}, {"1.3.5", "1.3.5", true}, {"9/../../x", "9", true}, {"../9", "..", false},
      {" 1.3", "", false},     {"-3", "", false},       {G("１.3"), "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanVersion(c.title), c.version) << c.title;
    EXPECT_EQ(IsNewerVersion(CleanVersion(c.title)), c.newer) << c.title;
  }
}

TEST(UpdateVersion, NamesOfTheServerFileAndTheLocalFile) {
  EXPECT_EQ(UpdateServerName("1.3"), "hTonal1.3.exe");
  EXPECT_EQ(UpdateLocalPath(G("/opt/音乐/"), "1.3"), G("/opt/音乐/Veka音乐1.3.exe"));
  EXPECT_EQ(UpdateLocalPath("/opt/app", "2"), G("/opt/app/Veka音乐2.exe"));
}

class UpdateAgainstTheKit : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(space.failure(), ""); }
  // The server's "info/" holds this marker only, and the program files.
  void Serve(const std::string& marker) {
    for (const auto& entry : fs::directory_iterator(space.root() / "info")) fs::remove(entry.path());
    space.PutFile("info/" + marker, "");
    for (const char* version : {"1.2", "1.15", "1.3", "2"}) {
      space.PutFile("info/" + UpdateServerName(version), Program(version));
    }
  }
  static std::string Program(std::string_view version) {
    return "version " + std::string(version) + test::BinaryBytes(5000);
  }
  SpaceConfig Config() const { return test::ConfigFor(space.Endpoint()); }

  test::SpaceServers space;
};

TEST_F(UpdateAgainstTheKit, ANewerMarkerBringsItsProgramFileBinaryAndNeverExecutable) {
  struct Case {
    std::string marker;
    std::string version;  // "" when nothing comes
  } cases[] = {{"1.2.udt", ""}, {"1.15.udt", ""}, {"1.3.udt", "1.3"}, {"2.udt", "2"}, {"notes.txt", ""}};
  for (const Case& c : cases) {
    Serve(c.marker);
    test::TempDir app;
    UpdateChecker checker;
    const std::string written = checker.RunNow(Config(), AppFolder(app.path()));
    EXPECT_FALSE(checker.Busy());
    if (c.version.empty()) {
      EXPECT_EQ(written, "") << c.marker;
      EXPECT_TRUE(test::NamesIn(app.path()).empty()) << c.marker;
      continue;
    }
    const fs::path local = app.path() / LocalName(c.version);
    EXPECT_EQ(written, ProgramPath(local.string())) << c.marker;
    EXPECT_EQ(test::NamesIn(app.path()), std::set<std::string>{LocalName(c.version)}) << "nothing else is left";
    EXPECT_EQ(ReadDiskFileBytes(local.string(), 1 << 20), Program(c.version)) << c.marker;
    struct stat st {};
    ASSERT_EQ(::stat(local.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0u) << "the new version is placed, never made executable";
  }
}

TEST_F(UpdateAgainstTheKit, AFileOfThatVersionAlreadyThereMeansNoTransfer) {
  Serve("1.3.udt");
  test::TempDir app;
  app.Write(LocalName("1.3"), "kept");
  UpdateChecker checker;
  EXPECT_EQ(checker.RunNow(Config(), AppFolder(app.path())), "");
  EXPECT_EQ(ReadDiskFileBytes((app.path() / LocalName("1.3")).string(), 100), "kept");
  // The folder given without its final "/" and with a GBK name works alike.
  fs::create_directory(app.path() / "音乐");
  EXPECT_EQ(checker.RunNow(Config(), ProgramPath((app.path() / "音乐").string())),
            ProgramPath((app.path() / "音乐" / LocalName("1.3")).string()));
  // No program folder, no check.
  EXPECT_EQ(checker.RunNow(Config(), ""), "");
}

TEST_F(UpdateAgainstTheKit, NothingHappensOfflineOrWithoutAServer) {
  Serve("1.3.udt");
  test::TempDir app;
  SpaceConfig offline = Config();
  offline.offline = true;
  SpaceConfig closed = Config();
  closed.port = test::FreeLoopbackPort();
  UpdateChecker checker;
  for (const SpaceConfig& config : {offline, closed}) {
    EXPECT_EQ(checker.RunNow(config, AppFolder(app.path())), "");
    EXPECT_FALSE(checker.Busy());
  }
  EXPECT_TRUE(test::NamesIn(app.path()).empty());
}

// A listed name is data: only its leading digits and "." name the local
// file, which stays in the program's folder whatever the name holds.
TEST(UpdateCheck, AHostileListedNameNeverLeavesTheProgramsFolder) {
  test::FakeFtpServer server({.files = {{"9/../../x.udt", ""}, {"hTonal9.exe", "nine"}, {"x.exe", "x"}}});
  test::TempDir root;
  const fs::path app = root.path() / "a" / "app";
  // A folder of the listed name's first step, so that its ".." would lead out.
  fs::create_directories(app / "Veka音乐9");
  UpdateChecker checker;
  EXPECT_EQ(checker.RunNow(test::ConfigFor(server.Endpoint()), AppFolder(app)),
            ProgramPath((app / "Veka音乐9.exe").string()));
  EXPECT_EQ(ReadDiskFileBytes((app / "Veka音乐9.exe").string(), 100), "nine");
  EXPECT_EQ(test::NamesIn(root.path()), std::set<std::string>{"a"});
  EXPECT_EQ(test::NamesIn(root.path() / "a"), std::set<std::string>{"app"});
  EXPECT_EQ(test::NamesIn(app), (std::set<std::string>{"Veka音乐9", "Veka音乐9.exe"}));
}

// A cut transfer leaves nothing under the version's name, so the next check
// fetches the version whole; what a killed writer left beside it goes.
TEST(UpdateCheck, ATransferCutOffLeavesNothingAndTheNextOneCompletes) {
  const std::string program = test::BinaryBytes(20000);
  const std::vector<std::pair<std::string, std::string>> files = {{"1.3.udt", ""}, {"hTonal1.3.exe", program}};
  test::TempDir app;
  UpdateChecker checker;
  {
    test::FakeFtpServer cut({.fault = test::FakeFtpServer::Fault::kStallDownload, .files = files});
    EXPECT_EQ(checker.RunNow(test::ConfigFor(cut.Endpoint(1000)), AppFolder(app.path())), "");
    EXPECT_TRUE(test::NamesIn(app.path()).empty()) << "no part of the file, under any name";
  }
  // The temporary name of a writer whose process is gone (no pid is that large).
  app.Write(LocalName("1.3") + ".tmp.2147483646.0", program.substr(0, 100));
  test::FakeFtpServer whole({.files = files});
  EXPECT_EQ(checker.RunNow(test::ConfigFor(whole.Endpoint()), AppFolder(app.path())),
            ProgramPath((app.path() / LocalName("1.3")).string()));
  EXPECT_EQ(ReadDiskFileBytes((app.path() / LocalName("1.3")).string(), 1 << 20), program);
  EXPECT_EQ(test::NamesIn(app.path()), std::set<std::string>{LocalName("1.3")});
}

TEST(UpdateCheck, ASecondStartWhileOneRunsDoesNothing) {
  // A server that never says a word keeps the first check busy until its time-out.
  test::FakeFtpServer silent({.fault = test::FakeFtpServer::Fault::kSilentGreeting});
  test::TempDir app;
  UpdateChecker checker;
  const SpaceConfig config = test::ConfigFor(silent.Endpoint(1500));
  EXPECT_FALSE(checker.Start(config, "")) << "no program folder, no check";
  EXPECT_FALSE(checker.Busy());
  ASSERT_TRUE(checker.Start(config, AppFolder(app.path())));
  EXPECT_TRUE(checker.Busy());
  EXPECT_FALSE(checker.Start(config, AppFolder(app.path())));
  EXPECT_EQ(checker.RunNow(config, AppFolder(app.path())), "");
  ASSERT_TRUE(test::WaitUntil([&] { return !checker.Busy(); }, 20s));
  EXPECT_EQ(silent.Connections(), 1);
  // Once it has ended, the next one runs.
  ASSERT_TRUE(checker.Start(config, AppFolder(app.path())));
  ASSERT_TRUE(test::WaitUntil([&] { return !checker.Busy(); }, 20s));
  EXPECT_EQ(silent.Connections(), 2);
}

TEST(UpdateCheck, TheSpaceToolRunsTheCheckForAFolder) {
  test::FakeFtpServer server({.files = {{"2.udt", ""}, {"hTonal2.exe", "two"}}});
  test::TempDir app;
  const FtpEndpoint e = server.Endpoint();
  auto run = [&] {
    return test::RunProgram({"env", "HTONAL_SPACE_HOST=127.0.0.1", "HTONAL_SPACE_PORT=" + std::to_string(e.port),
                             "HTONAL_SPACE_USER=" + e.user, "HTONAL_SPACE_PASSWORD=" + e.password,
                             "HTONAL_DATE_HOST=127.0.0.1", "HTONAL_OFFLINE=0", HTONAL_SPACE_BINARY, "update-check",
                             "--app-path", app.path().string()},
                            60s);
  };
  test::ProgramResult first = run();
  EXPECT_EQ(first.status, 0) << first.output;
  EXPECT_EQ(first.output, (app.path() / LocalName("2")).string() + "\n");
  EXPECT_EQ(ReadDiskFileBytes((app.path() / LocalName("2")).string(), 100), "two");
  test::ProgramResult second = run();
  EXPECT_EQ(second.status, 1) << "the file is there: nothing written";
  EXPECT_EQ(second.output, "");
}

}  // namespace
}  // namespace htonal

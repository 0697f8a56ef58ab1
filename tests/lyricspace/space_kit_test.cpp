// The lyric-space server kit's start: a server that takes a while to become
// itself is waited for; one that ends before it listens fails the start.
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "lyricspace/space_servers.h"
#include "test_support.h"

namespace htonal {
namespace {

using namespace std::chrono_literals;

TEST(SpaceKit, WaitsForADateServerSlowToStartAndFailsOneThatEnds) {
  struct Case {
    const char* what;
    std::string script;  // the date server the kit starts
    bool starts;
  } cases[] = {
      {"slow to start", std::string("#!/bin/sh\nsleep 0.5\nexec '") + HTONAL_DATE_SERVER_BINARY + "' \"$@\"\n", true},
      {"ends at once", "#!/bin/sh\necho cannot start >&2\nexit 3\n", false},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const std::string server = (dir.path() / "wrapper").string();
    // Writes the script, then makes it executable with mode 0755.
    std::ofstream(server) << c.script;
    ASSERT_EQ(chmod(server.c_str(), 0755), 0);
    const std::string space = (dir.path() / "space").string();
    const int datePort = test::FreeLoopbackPort();
    // The FTP port is a fresh free port; the date port is the one checked afterwards.
    const test::ProgramResult kit =
        test::RunProgram({"bash", HTONAL_SPACE_KIT, space, std::to_string(test::FreeLoopbackPort()), "--date-port",
                          std::to_string(datePort), "--date-server", server},
                         30s);
    if (c.starts) {
      EXPECT_EQ(kit.status, 0) << c.what << ": " << kit.output;
      // A started kit must leave the date server answering within 5 s.
      EXPECT_TRUE(test::WaitForLoopbackPort(datePort, 5s)) << c.what;
    } else {
      EXPECT_NE(kit.status, 0) << c.what;
      // The kit's message and the script's own stderr both arrive, because RunProgram gathers
      // stdout and stderr in one pipe.
      EXPECT_NE(kit.output.find("ended before it listened"), std::string::npos) << c.what << ": " << kit.output;
      EXPECT_NE(kit.output.find("cannot start"), std::string::npos) << c.what << ": " << kit.output;
    }
    // Stops the kit even after a failed start.
    EXPECT_EQ(test::RunProgram({"bash", HTONAL_SPACE_KIT, "--stop", space}, 30s).status, 0) << c.what;
    // A 0 ms limit still makes one connection attempt, so this checks that nothing listens right
    // after the stop.
    EXPECT_FALSE(test::WaitForLoopbackPort(datePort, 0ms)) << c.what << ": the date server outlived the stop";
  }
}

}  // namespace
}  // namespace htonal

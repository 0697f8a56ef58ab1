// The account operations and the counter files against a real lyric space.
#include "lyricspace/accounts.h"

#include <gtest/gtest.h>

#include "lyricspace/lyric_stats.h"
#include "lyricspace/space_servers.h"
#include "shell/space_for_tests.h"

namespace htonal {
namespace {

using test::G;

// test::SpaceServers serves the lyric space that the operations reach, and the tests read and
// plant its files directly.
class AccountsTest : public ::testing::Test {
 protected:
  // A server that failed to start ends the test before any operation runs.
  void SetUp() override { ASSERT_EQ(space.failure(), ""); }

  SpaceConfig Config() const { return test::ConfigFor(space.Endpoint()); }
  // Uses a fresh generation ticket for each run and records every progress width passed to the
  // callback. A run without an outcome becomes a default outcome.
  AccountOutcome Run(AccountOp op, const std::string& request) {
    OperationGeneration generation;
    widths.clear();
    std::optional<AccountOutcome> o =
        RunAccountOp(Config(), op, request, generation.Begin(), [this](int32_t w) { widths.push_back(w); });
    return o.value_or(AccountOutcome{});
  }
  // Registers with a fixed question, answer, 20 points and date, and returns only the message.
  std::string Register(const std::string& name, const std::string& password = "password1") {
    return Run(AccountOp::kRegister,
               AccountRequest(name, {password, "my question", "my answer", "20", "AD12-12-2026"})).message;
  }

  test::SpaceServers space;
  std::vector<int32_t> widths;
};

TEST_F(AccountsTest, RegisterThenLogInWithThePasswordOrTheAnswer) {
  EXPECT_EQ(Register("alice"), G("您设置的用户名alice注册成功！"));
  // The progress widths one registration reports, in order.
  EXPECT_EQ(widths, (std::vector<int32_t>{0, 16, 32, 40, 48, 56, 64}));
  EXPECT_EQ(space.FileBytes("user/alice.use"),
            "Pass:password1\r\nHint:my question\r\nAnsw:my answer\r\nPoin:20\r\nDate:AD12-12-2026");
  // Registering the name again is refused, focuses the name edit and leaves the stored record
  // unchanged.
  AccountOutcome again = Run(AccountOp::kRegister, AccountRequest("alice", {"other1234", "q", "a", "20", "x"}));
  EXPECT_EQ(again.message, G("您设置的用户名已经被注册！"));
  EXPECT_EQ(again.focusEdit, 1);
  EXPECT_EQ(space.FileBytes("user/alice.use")->substr(0, 14), "Pass:password1") << "the record stays";

  AccountOutcome wrong = Run(AccountOp::kLogin, AccountRequest("alice", {"password2", "", "", "", ""}));
  EXPECT_EQ(wrong.message, G("您输入的密码不正确！"));
  EXPECT_EQ(wrong.focusEdit, 2);
  EXPECT_FALSE(wrong.login);

  AccountOutcome in = Run(AccountOp::kLogin, AccountRequest("alice", {"password1", "", "", "", ""}));
  EXPECT_EQ(in.message, G("您已经登录成功！"));
  ASSERT_TRUE(in.login);
  EXPECT_EQ(in.login->userName, "alice");
  EXPECT_EQ(in.login->points, 20);
  EXPECT_EQ(in.login->hint, "my question");
  EXPECT_EQ(in.login->registrationDate, "AD12-12-2026");

  // A hint request returns the stored question and focuses the answer edit.
  AccountOutcome hint = Run(AccountOp::kHint, AccountRequest("alice", {}));
  EXPECT_EQ(hint.message, G("请输入密码问题答案！"));
  EXPECT_EQ(hint.hintEdit, "my question");
  EXPECT_EQ(hint.focusEdit, 5);
  AccountOutcome badAnswer = Run(AccountOp::kAnswerLogin, AccountRequest("alice", {"", "my question", "no", "", ""}));
  EXPECT_EQ(badAnswer.message, G("您输入的密码问题答案不正确！"));
  AccountOutcome answered =
      Run(AccountOp::kAnswerLogin, AccountRequest("alice", {"", "my question", "my answer", "", ""}));
  EXPECT_EQ(answered.message, G("您已经登录成功！"));
  EXPECT_TRUE(answered.login);
}

TEST_F(AccountsTest, UnknownNamesBlanksAndDamagedRecords) {
  AccountOutcome none = Run(AccountOp::kLogin, AccountRequest("nobody", {"password1", "", "", "", ""}));
  EXPECT_EQ(none.message, G("您设置的用户名还没有注册！"));
  EXPECT_EQ(none.focusEdit, 1);
  EXPECT_EQ(Run(AccountOp::kModify, AccountRequest("nobody", {"p", "h", "a", "1", "d"})).message,
            G("无法修改用户资料！"));
  // Typed with blanks, the name is another account, stored under its blanks.
  EXPECT_EQ(Register("  bobby"), G("您设置的用户名  bobby注册成功！"));
  // The file name keeps the leading blanks, so a login without them finds no account.
  EXPECT_TRUE(space.FileBytes("user/  bobby.use"));
  EXPECT_EQ(Run(AccountOp::kLogin, AccountRequest("bobby", {"password1", "", "", "", ""})).message,
            G("您设置的用户名还没有注册！"));
  // A GBK name whose second bytes look like "\" and "]".
  const std::string odd = G("乗乚用户");
  EXPECT_EQ(Register(odd), G("您设置的用户名") + odd + G("注册成功！"));
  EXPECT_TRUE(Run(AccountOp::kLogin, AccountRequest(odd, {"password1", "", "", "", ""})).login);

  // Non-numeric points do not block the login; they read as 0.
  space.PutFile("user/carol.use", "Pass:password1\r\nHint:h\r\nAnsw:a\r\nPoin:lots\r\nDate:d");
  AccountOutcome carol = Run(AccountOp::kLogin, AccountRequest("carol", {"password1", "", "", "", ""}));
  ASSERT_TRUE(carol.login);
  EXPECT_EQ(carol.login->points, 0);
  // A record without the expected lines fails as a wrong password.
  space.PutFile("user/dave0.use", std::string("\0\xFF garbage without lines", 24));
  AccountOutcome dave = Run(AccountOp::kLogin, AccountRequest("dave0", {"password1", "", "", "", ""}));
  EXPECT_EQ(dave.message, G("您输入的密码不正确！"));
  // A name that would reach into another folder names no account.
  EXPECT_EQ(Register("../vlrc/x"), "");
  EXPECT_FALSE(space.FileBytes("vlrc/x.use"));
}

// Modify rewrites all five record fields. Once an empty marker record exists, registration is
// closed for new and existing names alike.
TEST_F(AccountsTest, ModifyRewritesTheRecordAndTheMarkerClosesRegistration) {
  Register("erika");
  EXPECT_EQ(Run(AccountOp::kModify, AccountRequest("erika", {"newpass99", "new hint!", "new answer", "17", "AD01-01-2020"}))
                .message,
            G("您对用户名erika的资料修改成功！"));
  EXPECT_EQ(space.FileBytes("user/erika.use"),
            "Pass:newpass99\r\nHint:new hint!\r\nAnsw:new answer\r\nPoin:17\r\nDate:AD01-01-2020");
  space.PutFile("user/veka.use", "");
  EXPECT_EQ(Register("freed"), G("注册用户功能暂时关闭！"));
  EXPECT_EQ(Register("erika"), G("注册用户功能暂时关闭！"));
  EXPECT_FALSE(space.FileBytes("user/freed.use"));
}

TEST_F(AccountsTest, PointsChangeOnTheServerWithinTheirBounds) {
  // The record starts padded with blanks. Every AdjustPoints call rewrites it trimmed, with the
  // points kept within bounds: from 0, -1 stays 0, +25 gives 10, -3 gives 7 and -100 gives 0.
  space.PutFile("user/gina0.use", "  Pass:p\r\nHint:h\r\nAnsw:a\r\nPoin:0\r\nDate:d  ");
  auto session = FtpSession::Open(Config().Endpoint());
  ASSERT_TRUE(session);
  struct Step { int32_t delta; const char* points; };
  const Step steps[] = {{-1, "0"}, {0, "0"}, {25, "10"}, {-3, "7"}, {-100, "0"}};
  for (const Step& s : steps) {
    AdjustPoints(session.get(), "gina0", s.delta);
    EXPECT_EQ(space.FileBytes("user/gina0.use"), std::string("Pass:p\r\nHint:h\r\nAnsw:a\r\nPoin:") + s.points + "\r\nDate:d")
        << s.delta;
  }
  // A null session or an unknown name changes nothing, and no record is created.
  AdjustPoints(nullptr, "gina0", 5);
  AdjustPoints(session.get(), "missing", 5);
  EXPECT_FALSE(space.FileBytes("user/missing.use"));
}

TEST_F(AccountsTest, CountersAreNormalisedBeforeTheyAreAdded) {
  auto session = FtpSession::Open(Config().Endpoint());
  ASSERT_TRUE(session);
  session->ChangeFolder("vlrc/");
  const std::string name = G("乗风 - 乚字歌 - 95 - vekademo.lrc");
  space.PutFile(G("vlrc/乗风 - 乚字歌 - 95 - vekademo.vek"), "5-5-0");
  // The counter file sits beside the lyric under the .vek extension, and each set flag adds one to
  // its count: 5-5-0 with the second flag becomes 5-6-0.
  UpdateLyricStats(session.get(), name, false, true, false);
  EXPECT_EQ(space.FileBytes(G("vlrc/乗风 - 乚字歌 - 95 - vekademo.vek")), "5-6-0");
  EXPECT_EQ(ReadLyricStats(session.get(), name).Text(), "5-5-0");
  UpdateLyricStats(session.get(), name, true, false, true);
  EXPECT_EQ(ReadLyricStats(session.get(), name).Text(), "6-5-1");
  // A missing counter file stays missing and reads as 0-0-0, as does any read without a session.
  UpdateLyricStats(session.get(), "A - B - 1 - none.lrc", true, true, true);
  EXPECT_FALSE(space.FileBytes("vlrc/A - B - 1 - none.vek")) << "a missing counter file is not created";
  EXPECT_EQ(ReadLyricStats(session.get(), "A - B - 1 - none.lrc").Text(), "0-0-0");
  EXPECT_EQ(ReadLyricStats(nullptr, name).Text(), "0-0-0");
}

TEST_F(AccountsTest, ACancelledOrUnreachableOperationShowsNothing) {
  OperationGeneration generation;
  auto ticket = generation.Begin();
  // Advance makes the earlier ticket stale, so the run returns no outcome and writes nothing.
  generation.Advance();  // the window closed
  EXPECT_FALSE(RunAccountOp(Config(), AccountOp::kRegister, AccountRequest("henry", {"p", "h", "a", "20", "d"}), ticket,
                            nullptr));
  EXPECT_FALSE(space.FileBytes("user/henry.use"));

  SpaceConfig closed = Config();
  // A free loopback port has no server, and the short timeout bounds the wait. The outcome then
  // says not connected and carries no message.
  closed.port = test::FreeLoopbackPort();
  closed.timeoutMs = 1500;
  std::optional<AccountOutcome> o =
      RunAccountOp(closed, AccountOp::kLogin, AccountRequest("alice", {"password1", "", "", "", ""}),
                   generation.Begin(), nullptr);
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->connected);
  EXPECT_EQ(o->message, "");
}

}  // namespace
}  // namespace htonal

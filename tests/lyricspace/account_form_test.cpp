/*
 * Tests the account window's form checks. CheckAccountForm returns either a message with the edit
 * to focus and the edit to clear, or an operation with the request text to send. Form builds a
 * form from five UTF-8 edit texts converted to GBK. It sets a fixed network date, session points
 * and registration date, so the records built for registering and modifying can be compared.
 */
#include <gtest/gtest.h>

#include "lyricspace/accounts.h"
#include "test_support.h"

namespace htonal {
namespace {

using test::G;

// The edits run in window order: name, password, confirmation, hint question, answer. The focus
// and clear numbers count them from 1, and 0 means none.
AccountForm Form(AccountWindowMode mode, std::array<std::string, 5> edits, bool forgot = false) {
  AccountForm f;
  f.mode = mode;
  f.forgotPassword = forgot;
  for (auto& e : edits) e = G(e);
  f.edits = edits;
  f.networkDate = "AD12-12-2026";
  f.session.points = 17;
  f.session.registrationDate = "AD01-02-2020";
  return f;
}

// Each case fails the first check in order that its fields do not pass. Blanks are trimmed before
// length checks. A name needs at least 5 bytes and must not start with a digit. A password needs
// 8, a hint question 8 and an answer 4. A confirmation mismatch focuses and clears edit 3. A
// forgot-password login with a hint question present needs an answer. Modify skips the name
// checks.
TEST(AccountForm, EveryCheckInItsOrderWithItsMessageAndFocus) {
  using M = AccountWindowMode;
  struct Case { AccountForm form; const char* message; int focus; int clear; };
  const Case cases[] = {
      {Form(M::kLogin, {"", "", "", "", ""}), "您还没有输入用户名！", 1, 0},
      {Form(M::kLogin, {"  abcd  ", "", "", "", ""}), "您输入的用户名不能少于5个字符！", 1, 0},
      {Form(M::kLogin, {"1abcd", "", "", "", ""}), "您输入的用户名第1个字符不能是数字！", 1, 0},
      {Form(M::kLogin, {"abcde", "  ", "", "", ""}), "您还没有输入密码！", 2, 0},
      {Form(M::kLogin, {"abcde", "1234567", "", "", ""}), "您输入的密码不能少于8个字符！", 2, 0},
      {Form(M::kLogin, {"abcde", "", "", "q", "  "}, true), "您还没有输入密码问题答案！", 5, 5},
      {Form(M::kRegister, {"", "", "", "", ""}), "您还没有设置用户名！", 1, 0},
      {Form(M::kRegister, {"abcd", "", "", "", ""}), "您设置的用户名不能少于5个字符！", 1, 0},
      {Form(M::kRegister, {"9abcd", "", "", "", ""}), "您设置的用户名第1个字符不能是数字！", 1, 0},
      {Form(M::kRegister, {"abcde", "", "", "", ""}), "您还没有设置密码！", 2, 0},
      {Form(M::kRegister, {"abcde", "1234567", "", "", ""}), "您设置的密码不能少于8个字符！", 2, 0},
      {Form(M::kRegister, {"abcde", "12345678", "", "", ""}), "您的确认密码与设置密码不一致！", 3, 3},
      {Form(M::kRegister, {"abcde", "12345678", "12345679", "", ""}), "您的确认密码与设置密码不一致！", 3, 3},
      {Form(M::kRegister, {"abcde", "12345678", "12345678", "", ""}), "您还没有设置密码提示问题！", 4, 0},
      {Form(M::kRegister, {"abcde", "12345678", "12345678", "hint", ""}), "您设置的密码提示问题不能少于8个字符！", 4, 0},
      {Form(M::kRegister, {"abcde", "12345678", "12345678", "my question", ""}), "您还没有设置密码问题答案！", 5, 0},
      {Form(M::kRegister, {"abcde", "12345678", "12345678", "my question", "abc"}), "您设置的密码问题答案不能少于4个字符！", 5, 0},
      {Form(M::kModify, {"", "1234567", "", "", ""}), "您设置的密码不能少于8个字符！", 2, 0},
  };
  for (const Case& c : cases) {
    AccountCheck check = CheckAccountForm(c.form);
    // A failed check never starts an operation.
    EXPECT_EQ(check.op, AccountOp::kNone) << c.message;
    EXPECT_EQ(check.message, G(c.message));
    EXPECT_EQ(check.focusEdit, c.focus) << c.message;
    EXPECT_EQ(check.clearEdit, c.clear) << c.message;
  }
}

// The request holds six labelled lines. Name, password and hint go in untrimmed even though the
// checks trim them, while the answer is trimmed.
TEST(AccountForm, RequestsCarryTheTextsAsTyped) {
  using M = AccountWindowMode;
  // Two Chinese characters and a letter are five bytes: long enough.
  AccountCheck login = CheckAccountForm(Form(M::kLogin, {"  歌词x", " pass word ", "", "", ""}));
  EXPECT_EQ(login.op, AccountOp::kLogin);
  EXPECT_EQ(login.request, G("Name:  歌词x\r\nPass: pass word \r\nHint:\r\nAnsw:\r\nPoin:\r\nDate:"));

  // Forgot password with no hint question sends only the name, asking for the hint.
  AccountCheck hint = CheckAccountForm(Form(M::kLogin, {"abcde", "", "", "", ""}, true));
  EXPECT_EQ(hint.op, AccountOp::kHint);
  EXPECT_EQ(hint.request, "Name:abcde\r\nPass:\r\nHint:\r\nAnsw:\r\nPoin:\r\nDate:");

  // With a filled answer the request becomes an answer login, and the trimmed answer is also
  // handed back for the edit.
  AccountCheck answer = CheckAccountForm(Form(M::kLogin, {"abcde", "", "", " q? ", "  blue "}, true));
  EXPECT_EQ(answer.op, AccountOp::kAnswerLogin);
  EXPECT_EQ(answer.request, "Name:abcde\r\nPass:\r\nHint: q? \r\nAnsw:blue\r\nPoin:\r\nDate:");
  EXPECT_EQ(answer.answerEdit, "blue");

  AccountCheck reg = CheckAccountForm(Form(M::kRegister, {"abcde", "12345678 ", "12345678", "my question", "abcd"}));
  EXPECT_EQ(reg.op, AccountOp::kRegister);
  // Registration uses 20 points and the network date, whatever the session holds, and
  // RecordOfRequest leaves out the name line.
  EXPECT_EQ(RecordOfRequest(reg.request), "Pass:12345678 \r\nHint:my question\r\nAnsw:abcd\r\nPoin:20\r\nDate:AD12-12-2026");

  AccountCheck mod = CheckAccountForm(Form(M::kModify, {"1bad", "12345678", "12345678", "my question", "abcd"}));
  EXPECT_EQ(mod.op, AccountOp::kModify) << "the modify tab skips the name checks";
  // Modify keeps the session's points and registration date.
  EXPECT_EQ(RecordOfRequest(mod.request), "Pass:12345678\r\nHint:my question\r\nAnsw:abcd\r\nPoin:17\r\nDate:AD01-02-2020");

  // A logged-in form asks to log out, even with every edit empty.
  AccountForm out = Form(M::kLogin, {"", "", "", "", ""});
  out.loggedIn = true;
  EXPECT_TRUE(CheckAccountForm(out).logout);
}

// RecordValue(record, n) returns line n without its five-character label. A missing line, or a
// line no longer than its label, gives an empty string.
TEST(AccountForm, RecordValuesFromTheSixthCharacter) {
  const std::string record = "Pass:secret12\r\nHint:q\r\nAnsw:a\r\nPoin:x7\r\nDate:AD01-01-2020";
  EXPECT_EQ(RecordValue(record, 1), "secret12");
  EXPECT_EQ(RecordValue(record, 4), "x7");
  EXPECT_EQ(RecordValue(record, 5), "AD01-01-2020");
  EXPECT_EQ(RecordValue(record, 6), "");
  EXPECT_EQ(RecordValue("Pass", 1), "");
}

}  // namespace
}  // namespace htonal

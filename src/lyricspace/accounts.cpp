/*
 * Validates the account window's fields and runs account operations on user records stored as
 * files on the server. CheckAccountForm turns a form into a refusal naming the edit to focus, a
 * logout, or an operation with its request text; RunAccountOp opens a session, enters the user
 * folder and passes the request to Register, SignIn or Modify. A request is six CR LF lines with
 * five-character labels, Name first, and the stored record is that text without the Name line.
 * AdjustPoints rewrites a record's points on an open session.
 */
#include "lyricspace/accounts.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "lyricspace/operation_steps.h"
#include "platform/codepage.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

// Records are written cut to 1023 bytes, and AdjustPoints hands 1024 to WriteFile as its capacity.
constexpr std::size_t kRecordCapacity = 1024;

std::string G(std::string_view utf8) { return Utf8ToGbk(utf8); }

std::string Line(const std::vector<std::string_view>& lines, int n) {
  return n >= 1 && n <= static_cast<int>(lines.size()) ? std::string(lines[n - 1]) : std::string();
}

// Drops the five-character label such as "Pass:"; a line of five bytes or fewer gives "".
std::string ValueOf(std::string_view line) { return line.size() > 5 ? std::string(line.substr(5)) : std::string(); }

bool StartsWithDigit(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

// focus and clear are edit numbers one above the index into AccountForm::edits (1 is the name, 5
// the answer); 0 is passed when no edit is named.
AccountCheck Refuse(std::string_view utf8, int focus, int clear = 0) {
  AccountCheck c;
  c.message = G(utf8);
  c.focusEdit = focus;
  c.clearEdit = clear;
  return c;
}

AccountCheck Run(AccountOp op, std::string request) {
  AccountCheck c;
  c.op = op;
  c.request = std::move(request);
  return c;
}

struct Wording {
  std::string_view noName, shortName, digitName;
};
constexpr Wording kLoginWording{"您还没有输入用户名！", "您输入的用户名不能少于5个字符！",
                                "您输入的用户名第1个字符不能是数字！"};
constexpr Wording kRegisterWording{"您还没有设置用户名！", "您设置的用户名不能少于5个字符！",
                                   "您设置的用户名第1个字符不能是数字！"};

// Lengths are bytes of the trimmed text, so a name of two double-byte GBK characters (4 bytes) is
// too short while three (6 bytes) passes.
std::optional<AccountCheck> CheckName(std::string_view typed, const Wording& w) {
  std::string_view name = TrimSpaces(typed);
  if (name.empty()) return Refuse(w.noName, 1);
  if (name.size() < 5) return Refuse(w.shortName, 1);
  if (StartsWithDigit(name)) return Refuse(w.digitName, 1);
  return std::nullopt;
}

AccountCheck CheckLogin(const AccountForm& f) {
  if (auto refused = CheckName(f.edits[0], kLoginWording)) return *refused;
  const std::string& name = f.edits[0];
  if (!f.forgotPassword) {
    std::string_view password = TrimSpaces(f.edits[1]);
    if (password.empty()) return Refuse("您还没有输入密码！", 2);
    if (password.size() < 8) return Refuse("您输入的密码不能少于8个字符！", 2);
    return Run(AccountOp::kLogin, AccountRequest(name, {f.edits[1], "", "", "", ""}));
  }
  // With the hint edit empty, the request asks only for the stored hint, which SignIn puts in
  // hintEdit; with a hint present, the trimmed answer is sent to sign in by answer.
  if (f.edits[3].empty()) return Run(AccountOp::kHint, AccountRequest(name, {}));
  const std::string answer(TrimSpaces(f.edits[4]));
  if (answer.empty()) return Refuse("您还没有输入密码问题答案！", 5, 5);
  AccountCheck c = Run(AccountOp::kAnswerLogin, AccountRequest(name, {"", f.edits[3], answer, "", ""}));
  c.answerEdit = answer;
  return c;
}

AccountCheck CheckRegisterOrModify(const AccountForm& f) {
  const bool modify = f.mode == AccountWindowMode::kModify;
  if (!modify) {
    if (auto refused = CheckName(f.edits[0], kRegisterWording)) return *refused;
  }
  std::string_view password = TrimSpaces(f.edits[1]);
  std::string_view confirmation = TrimSpaces(f.edits[2]);
  std::string_view hint = TrimSpaces(f.edits[3]);
  std::string_view answer = TrimSpaces(f.edits[4]);
  if (password.empty()) return Refuse("您还没有设置密码！", 2);
  if (password.size() < 8) return Refuse("您设置的密码不能少于8个字符！", 2);
  // Both are compared after trimming, so " abcdefgh" confirms "abcdefgh".
  if (confirmation.empty() || confirmation != password) return Refuse("您的确认密码与设置密码不一致！", 3, 3);
  if (hint.empty()) return Refuse("您还没有设置密码提示问题！", 4);
  if (hint.size() < 8) return Refuse("您设置的密码提示问题不能少于8个字符！", 4);
  if (answer.empty()) return Refuse("您还没有设置密码问题答案！", 5);
  if (answer.size() < 4) return Refuse("您设置的密码问题答案不能少于4个字符！", 5);
  // A modification keeps the session's points and registration date; a new registration starts at
  // 20 points with the network date.
  if (modify) {
    return Run(AccountOp::kModify, AccountRequest(f.edits[0], {f.edits[1], f.edits[3], f.edits[4],
                                                               std::to_string(f.session.points),
                                                               f.session.registrationDate}));
  }
  return Run(AccountOp::kRegister, AccountRequest(f.edits[0], {f.edits[1], f.edits[3], f.edits[4], "20", f.networkDate}));
}


AccountOutcome Say(std::string message, int focus = 0) {
  AccountOutcome o;
  o.connected = true;
  o.message = std::move(message);
  o.focusEdit = focus;
  return o;
}

// A name is the file's name on the server: one that would name a file in
// another folder is taken as one that does not exist.
bool NamesAFileHere(std::string_view name) { return FindAsciiChar(name, '/') == kNotFound; }

std::optional<AccountOutcome> Register(FtpSession& s, OperationSteps& steps, const std::string& name, const std::string& file,
                                       std::string_view request) {
  // An existing veka.use in the user folder marks registration as closed. Each search is closed
  // before its step check, so an abandoned operation leaves no search open.
  const bool closed = s.FindFirst("veka.use").has_value();
  s.CloseFind();
  if (!steps.Done(40)) return std::nullopt;
  if (closed) return Say(G("注册用户功能暂时关闭！"));
  const bool taken = s.FindFirst(file).has_value();
  s.CloseFind();
  if (!steps.Done(48)) return std::nullopt;
  if (taken) return Say(G("您设置的用户名已经被注册！"), 1);
  // A name containing "/" or a file that cannot be opened ends in a connected outcome with no
  // message.
  const bool opened = NamesAFileHere(name) && s.OpenWrite(file);
  if (!steps.Done(56)) return std::nullopt;
  if (!opened) {
    AccountOutcome quiet;
    quiet.connected = true;
    return quiet;
  }
  // The stored record is the request without its Name line, cut to 1023 bytes.
  std::string record = RecordOfRequest(request);
  record.resize(std::min(record.size(), kRecordCapacity - 1));
  s.WriteAll(record);
  s.CloseFile();
  return Say(G("您设置的用户名") + name + G("注册成功！"));
}

std::optional<AccountOutcome> SignIn(FtpSession& s, OperationSteps& steps, AccountOp op, const std::string& name,
                                     const std::string& file, std::string_view request) {
  const bool found = NamesAFileHere(name) && s.FindFirst(file).has_value();
  s.CloseFind();
  if (!steps.Done(48)) return std::nullopt;
  if (!found) return Say(G("您设置的用户名还没有注册！"), 1);
  std::optional<std::string> record = s.ReadFile(file);
  if (!steps.Done(56)) return std::nullopt;
  if (!record) return Say(G("无法导入用户资料！"));
  std::vector<std::string_view> asked = SplitCrLfLines(request);
  if (op == AccountOp::kHint) {
    AccountOutcome o = Say(G("请输入密码问题答案！"), 5);
    o.hintEdit = RecordValue(*record, 2);
    return o;
  }
  const bool right = op == AccountOp::kLogin ? RecordValue(*record, 1) == ValueOf(Line(asked, 2))
                                             : RecordValue(*record, 3) == ValueOf(Line(asked, 4));
  if (!right) {
    return op == AccountOp::kLogin ? Say(G("您输入的密码不正确！"), 2) : Say(G("您输入的密码问题答案不正确！"), 5);
  }
  AccountSession session;
  session.loggedIn = 1;
  session.userName = name;
  session.password = RecordValue(*record, 1);
  session.hint = RecordValue(*record, 2);
  session.answer = RecordValue(*record, 3);
  session.points = static_cast<int32_t>(ScaledValue(RecordValue(*record, 4), 1, INT32_MIN, INT32_MAX));
  session.registrationDate = RecordValue(*record, 5);
  AccountOutcome o = Say(G("您已经登录成功！"));
  o.login = std::move(session);
  return o;
}

std::optional<AccountOutcome> Modify(FtpSession& s, OperationSteps& steps, const std::string& name, const std::string& file,
                                     std::string_view request) {
  const bool found = NamesAFileHere(name) && s.FindFirst(file).has_value();
  s.CloseFind();
  if (!steps.Done(48)) return std::nullopt;
  if (!found) return Say(G("无法修改用户资料！"));
  const bool opened = s.OpenWrite(file);
  if (!steps.Done(56)) return std::nullopt;
  if (!opened) return Say(G("无法修改用户资料！"));
  std::string record = RecordOfRequest(request);
  record.resize(std::min(record.size(), kRecordCapacity - 1));
  s.WriteAll(record);
  s.CloseFile();
  return Say(G("您对用户名") + name + G("的资料修改成功！"));
}

}  // namespace

std::string RecordValue(std::string_view recordText, int line) { return ValueOf(Line(SplitCrLfLines(recordText), line)); }

std::string AccountRequest(std::string_view name, const UserRecord& v) {
  return "Name:" + std::string(name) + "\r\nPass:" + v.password + "\r\nHint:" + v.hint + "\r\nAnsw:" + v.answer +
         "\r\nPoin:" + v.points + "\r\nDate:" + v.date;
}

// Everything after the first CR LF; a request without one gives "".
std::string RecordOfRequest(std::string_view request) {
  std::size_t at = request.find("\r\n");
  return at == std::string_view::npos ? std::string() : std::string(request.substr(at + 2));
}

AccountCheck CheckAccountForm(const AccountForm& form) {
  // In login mode a logged-in user's submit is a logout, with no field checks.
  if (form.mode == AccountWindowMode::kLogin) {
    if (form.loggedIn) {
      AccountCheck c;
      c.logout = true;
      return c;
    }
    return CheckLogin(form);
  }
  return CheckRegisterOrModify(form);
}

std::optional<AccountOutcome> RunAccountOp(const SpaceConfig& config, AccountOp op, std::string_view request,
                                           const OperationGeneration::Ticket& ticket,
                                           const ProgressReport& progress) {
  OperationSteps steps(ticket, progress);
  // Each steps.Done call abandons the operation when it returns false; nullopt comes only from
  // such a check or a cancelled opening.
  if (!steps.Done(0)) return std::nullopt;
  OperationSession opened = OpenOperationSession(config, steps, 16, 32);
  if (opened.cancelled) return std::nullopt;
  if (!opened.session) return AccountOutcome{};  // no connection: no message
  FtpSession* session = opened.session.get();
  session->ChangeFolder("user/");
  // The name is the value of the request's first line whatever its label; the user's record file
  // is that name plus ".use".
  const std::string name = ValueOf(Line(SplitCrLfLines(request), 1));
  const std::string file = name + ".use";
  std::optional<AccountOutcome> outcome;
  switch (op) {
    case AccountOp::kRegister: outcome = Register(*session, steps, name, file, request); break;
    case AccountOp::kLogin:
    case AccountOp::kHint:
    case AccountOp::kAnswerLogin: outcome = SignIn(*session, steps, op, name, file, request); break;
    case AccountOp::kModify: outcome = Modify(*session, steps, name, file, request); break;
    case AccountOp::kNone: outcome = Say(""); break;
  }
  // The last step check runs only when there is an outcome, and a false result discards it.
  if (outcome && !steps.Done(64)) return std::nullopt;
  return outcome;
}

void AdjustPoints(FtpSession* session, std::string_view userName, int32_t delta) {
  // A null session, a zero change or a name containing "/" writes nothing.
  if (session == nullptr || delta == 0 || !NamesAFileHere(userName)) return;
  session->ChangeFolder("/user/");
  const std::string file = std::string(userName) + ".use";
  std::optional<std::string> text = session->ReadFile(file);
  if (!text) return;
  std::vector<std::string_view> lines = SplitCrLfLines(TrimSpaces(*text));
  int64_t points = ScaledValue(ValueOf(Line(lines, 4)), 1, INT32_MIN, INT32_MAX);
  // The change is clamped to -10..10 and the total kept at 0 or more: 3 points with delta -25 give
  // 3-10 = -7, stored as 0; 20 with delta 4 give 24.
  points = std::max<int64_t>(points + std::clamp(delta, -10, 10), 0);
  const std::string record = Line(lines, 1) + "\r\n" + Line(lines, 2) + "\r\n" + Line(lines, 3) + "\r\nPoin:" +
                             std::to_string(points) + "\r\n" + Line(lines, 5);
  session->WriteFile(file, record, kRecordCapacity);
}

}  // namespace htonal

// The lyric space's accounts: one record file per user in "user/", checked
// by the client itself. The login window's validation and the worker of the
// five account operations live here without any toolkit; the window and the
// htonal-space tool drive them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lyricspace/operation.h"
#include "lyricspace/space_config.h"

namespace htonal {

enum class AccountOp : int16_t { kNone = 0, kRegister = 1, kLogin = 2, kHint = 3, kAnswerLogin = 4, kModify = 5 };
enum class AccountWindowMode : int16_t { kLogin = 0, kRegister = 1, kModify = 2 };

// The logged-in user, for the process only; written on the UI thread.
struct AccountSession {
  int16_t loggedIn = 0;
  std::string userName, password, hint, answer;
  int32_t points = 0;
  std::string registrationDate;
};

// The record file's five values ("Pass:", "Hint:", "Answ:", "Poin:", "Date:").
struct UserRecord {
  std::string password, hint, answer, points, date;
};
// The value of line n (1-based) of a record text split at CR LF: the line
// from its 6th character on, "" when the line is missing or shorter.
std::string RecordValue(std::string_view recordText, int line);

// The request text: "Name:", "Pass:", "Hint:", "Answ:", "Poin:", "Date:"
// lines joined by CR LF; the record written is all but its first line.
std::string AccountRequest(std::string_view name, const UserRecord& values);
std::string RecordOfRequest(std::string_view request);

// What the window shows when its main button is pressed (GBK texts as typed).
struct AccountForm {
  AccountWindowMode mode = AccountWindowMode::kLogin;
  bool loggedIn = false;
  bool forgotPassword = false;  // the "忘记密码" box
  std::array<std::string, 5> edits;
  AccountSession session;  // for the modify request: points and date
  std::string networkDate;
};

// The main button's decision: a message with the edit to focus (1..5) and
// the edit to empty (0 for none), a logout, or an operation with its request.
struct AccountCheck {
  std::string message;
  int focusEdit = 0;
  int clearEdit = 0;
  bool logout = false;
  AccountOp op = AccountOp::kNone;
  std::string request;
  std::optional<std::string> answerEdit;  // the answer edit's new text (trimmed)
};
AccountCheck CheckAccountForm(const AccountForm& form);

// What an account operation ends with, for the UI thread to show.
struct AccountOutcome {
  bool connected = false;  // the session opened (no message otherwise)
  std::string message;
  int focusEdit = 0;
  std::optional<std::string> hintEdit;   // the hint question for edit 4
  std::optional<AccountSession> login;   // a successful login
};

// Runs the operation against the lyric space; reports the strip's widths.
// Returns nullopt when the ticket was cancelled after a step (nothing may be
// shown then).
std::optional<AccountOutcome> RunAccountOp(const SpaceConfig& config, AccountOp op, std::string_view request,
                                           const OperationGeneration::Ticket& ticket,
                                           const ProgressReport& progress);

// Changes a user's points on the server by delta (clamped to -10..10, never
// below 0), inside a session already open; nothing without one or for 0.
void AdjustPoints(FtpSession* session, std::string_view userName, int32_t delta);

}  // namespace htonal

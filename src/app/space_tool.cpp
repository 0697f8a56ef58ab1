/*
 * Runs lyric-space commands without windows. RunSpaceTool picks a command by its first argument
 * and hands the rest to a Tool, which holds the configuration and the three streams. Several
 * commands first check ConnectionKind, then fill the same form structures the windows use and run
 * the operation with a fresh OperationGeneration and a null final argument. Arguments are
 * converted from UTF-8 to GBK on the way in, and the space's messages back to UTF-8 on the way
 * out. Every handler returns one of the three codes below.
 */
#include "app/space_tool.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include "lyricspace/accounts.h"
#include "lyricspace/calendar.h"
#include "lyricspace/lyric_search.h"
#include "lyricspace/lyric_stats.h"
#include "lyricspace/lyric_upload.h"
#include "lyricspace/network_date.h"
#include "lyrics/lyric_paths.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/gbk_text.h"
#include "playback/song_key.h"
#include "shell/update_check.h"

namespace htonal {
namespace {

// Usage returns kBadArguments, so any parse failure that falls back to Usage ends as 2.
constexpr int kOk = 0, kFailed = 1, kBadArguments = 2;

using Args = std::vector<std::string>;

// The positional arguments and the "--name value" options of a command; only
// the named options are accepted, each at most once.
struct CommandLine {
  // Words that are neither a known option nor its value, in their original order.
  Args positional;
  // Keyed by the option name with its dashes, e.g. "--artist" to "A".
  std::map<std::string, std::string> options;
  bool Has(const std::string& name) const { return options.count(name) != 0; }
  // An absent option gives empty text, so callers can pass it straight into a form field.
  std::string Gbk(const std::string& name) const { return Has(name) ? Utf8ToGbk(options.at(name)) : ""; }
};
// Walks the arguments once. A known name followed by another argument takes that argument as its
// value. Any other word starting with "--" rejects the whole line, so a repeated option or a known
// name at the very end also fails. Example: {"x","--title","T"} with one positional and names
// {"--title"} gives positional {"x"} and options {"--title": "T"}, while {"--title"} alone gives
// nullopt.
std::optional<CommandLine> ParseCommandLine(const Args& a, std::size_t positional,
                                            const std::vector<std::string>& names) {
  CommandLine c;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const bool known = std::find(names.begin(), names.end(), a[i]) != names.end();
    if (known && i + 1 < a.size() && !c.Has(a[i])) {
      c.options[a[i]] = a[i + 1];
      ++i;
    } else if (a[i].starts_with("--")) {
      return std::nullopt;
    } else {
      c.positional.push_back(a[i]);
    }
  }
  // The positional count must match exactly; extra or missing words both fail.
  if (c.positional.size() != positional) return std::nullopt;
  return c;
}

// A text as the text window shows it: every line end (CR LF or a lone CR) a line.
std::string ShownLines(std::string_view gbk) {
  // CR LF is replaced first so it becomes one LF; replacing lone CR first would turn "\r\n" into
  // "\n\n".
  std::string lines = ReplaceAll(ReplaceAll(gbk, "\r\n", "\n"), "\r", "\n");
  return GbkToUtf8(lines);
}

// Holds references only; RunSpaceTool builds it on its own stack, so the configuration and streams
// outlive it.
struct Tool {
  const SpaceConfig& config;
  std::istream& in;
  std::ostream& out;
  std::ostream& err;

  void Say(std::string_view gbk) { out << GbkToUtf8(gbk) << "\n"; }

  // Prints NAME=value lines. The FTP mode is printed as the word passive or active, and offline as
  // 1 or 0.
  int Config() {
    out << "HTONAL_SPACE_HOST=" << config.host << "\n"
        << "HTONAL_SPACE_PORT=" << config.port << "\n"
        << "HTONAL_SPACE_USER=" << config.user << "\n"
        << "HTONAL_SPACE_PASSWORD=\"" << config.password << "\"\n"
        << "HTONAL_SPACE_FTP_MODE=" << (config.passive ? "passive" : "active") << "\n"
        << "HTONAL_DATE_HOST=" << config.dateHost << "\n"
        << "HTONAL_DATE_PORT=" << config.datePort << "\n"
        << "HTONAL_OFFLINE=" << (config.offline ? 1 : 0) << "\n";
    return kOk;
  }

  // Reads "Y M D" lines until end of input. For each line it prints the day number, a validity
  // flag, a leap-year flag and the day of the year, with both flags as 1 or 0. The first
  // unparsable line stops with 2, after the earlier lines were already printed.
  int DayNumbers() {
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      long long y = 0, m = 0, d = 0;
      if (!(fields >> y >> m >> d)) {
        err << "htonal-space: expected \"Y M D\", got \"" << line << "\"\n";
        return kBadArguments;
      }
      // Values are read as long long and clamped to the int32 range, so a year of 1000000000000
      // becomes 2147483647 rather than failing the parse.
      auto clampInt = [](long long v) { return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); };
      const int32_t yy = clampInt(y), mm = clampInt(m), dd = clampInt(d);
      out << DateToDayNumber(yy, mm, dd) << ' ' << (IsValidDate(yy, mm, dd) ? 1 : 0) << ' '
          << (IsLeapYear(yy) ? 1 : 0) << ' ' << DayOfYear(yy, mm, dd) << "\n";
    }
    return kOk;
  }

  // One day number per line; unlike DayNumbers there is no clamp, and the long long goes to
  // DayNumberToDate as read.
  int Dates() {
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      long long z = 0;
      if (!(fields >> z)) {
        err << "htonal-space: expected a day number, got \"" << line << "\"\n";
        return kBadArguments;
      }
      out << DayNumberToDate(z) << "\n";
    }
    return kOk;
  }

  int PrintDate(const std::string& date) {
    // The raw date goes on the first line and its FormatChineseDate rendering on the second. An
    // empty date prints two empty lines and counts as failure.
    out << date << "\n" << (date.empty() ? "" : GbkToUtf8(FormatChineseDate(date))) << "\n";
    return date.empty() ? kFailed : kOk;
  }

  int ParseDateFile(const std::string& path) {
    std::optional<std::string> bytes = ReadDiskFileBytes(path, 1 << 20);
    if (!bytes) {
      err << "htonal-space: cannot read " << path << "\n";
      return kFailed;
    }
    return PrintDate(ParseNetworkDate(*bytes));
  }

  // The main button as the login window has it: with a connection and a
  // network date, the check and then the operation.
  int Account(AccountForm form, const std::string& success, AccountSession* loggedIn = nullptr) {
    // A connection kind of 0 ends with 1 and no message.
    if (ConnectionKind(config) == 0) return kFailed;
    // The network date is fetched before the form check; an empty one stops here with a message
    // naming the date host and port.
    form.networkDate = FetchNetworkDateNow(config);
    if (form.networkDate.empty()) {
      err << "htonal-space: no network date from " << config.dateHost << ":" << config.datePort << "\n";
      return kFailed;
    }
    AccountCheck check = CheckAccountForm(form);
    // kNone is the check's refusal: its message is printed and nothing is sent.
    if (check.op == AccountOp::kNone) {
      Say(check.message);
      return kFailed;
    }
    OperationGeneration generation;
    std::optional<AccountOutcome> outcome =
        RunAccountOp(config, check.op, check.request, generation.Begin(), nullptr);
    // No outcome, or no connection, ends silently with 1.
    if (!outcome || !outcome->connected) return kFailed;
    if (!outcome->message.empty()) Say(outcome->message);
    if (outcome->hintEdit) out << "hint " << GbkToUtf8(*outcome->hintEdit) << "\n";
    if (outcome->login) {
      out << "points " << outcome->login->points << "\n";
      if (loggedIn) *loggedIn = *outcome->login;
    }
    // The test is on the suffix, so a message with any text before the success text still counts
    // as success.
    return outcome->message.ends_with(success) ? kOk : kFailed;
  }

  int Register(const Args& a) {
    AccountForm f;
    f.mode = AccountWindowMode::kRegister;
    // The password argument fills both the second and the third box.
    f.edits = {Utf8ToGbk(a[0]), Utf8ToGbk(a[1]), Utf8ToGbk(a[1]), Utf8ToGbk(a[2]), Utf8ToGbk(a[3])};
    return Account(f, Utf8ToGbk("注册成功！"));
  }

  int Login(const std::string& name, const std::string& password, AccountSession* session = nullptr) {
    AccountForm f;
    // Only the first two boxes are filled for a plain login.
    f.edits = {Utf8ToGbk(name), Utf8ToGbk(password), "", "", ""};
    return Account(f, Utf8ToGbk("您已经登录成功！"), session);
  }

  int Hint(const Args& a) {
    AccountForm f;
    f.forgotPassword = true;
    f.edits = {Utf8ToGbk(a[0]), "", "", "", ""};
    return Account(f, Utf8ToGbk("请输入密码问题答案！"));
  }

  int AnswerLogin(const Args& a) {
    AccountForm f;
    f.forgotPassword = true;
    // The name goes in the first box, the hint and the answer in the fourth and fifth; the
    // password boxes stay empty.
    f.edits = {Utf8ToGbk(a[0]), "", "", Utf8ToGbk(a[1]), Utf8ToGbk(a[2])};
    return Account(f, Utf8ToGbk("您已经登录成功！"));
  }

  // The modify tab needs a logged-in user: log in with the old password first.
  int Modify(const Args& a) {
    AccountSession session;
    // The session filled by this login supplies the user name for the first box, instead of the
    // typed name.
    if (Login(a[0], a[1], &session) != kOk) return kFailed;
    AccountForm f;
    f.mode = AccountWindowMode::kModify;
    f.loggedIn = true;
    f.session = session;
    // The new password fills both password boxes.
    f.edits = {session.userName, Utf8ToGbk(a[2]), Utf8ToGbk(a[2]), Utf8ToGbk(a[3]), Utf8ToGbk(a[4])};
    return Account(f, Utf8ToGbk("的资料修改成功！"));
  }

  int Stats(const Args& a) {
    // Accepts NAME alone or NAME --add KIND, where KIND must be one of three words; anything else
    // is a usage error.
    if (a.size() != 1 && !(a.size() == 3 && a[1] == "--add")) return Usage();
    const std::string add = a.size() == 3 ? a[2] : "";
    if (!add.empty() && add != "download" && add != "good" && add != "bad") return Usage();
    if (ConnectionKind(config) == 0) return kFailed;
    std::unique_ptr<FtpSession> session = FtpSession::Open(config.Endpoint());
    if (!session) return kFailed;
    // Both the counter update and the read below happen inside vlrc/.
    session->ChangeFolder("vlrc/");
    const std::string name = Utf8ToGbk(a[0]);
    // Only the flag matching KIND is true, so at most one counter is updated before the read.
    if (!add.empty() && !UpdateLyricStats(session.get(), name, add == "download", add == "good", add == "bad")) {
      return kFailed;
    }
    std::optional<LyricStats> stats = TryReadLyricStats(session.get(), name);
    if (!stats) return kFailed;  // unread counters are no answer
    out << stats->Text() << "\n";
    return kOk;
  }

  // The update check with DIR as the program's folder: the file it wrote.
  int UpdateCheck(const std::string& appFolder) {
    UpdateChecker checker;
    // DIR is resolved through ProgramPath and AbsolutePath. An empty result from RunNow is
    // failure; otherwise its disk path is printed.
    const std::string written = checker.RunNow(config, AbsolutePath(ProgramPath(appFolder)));
    if (written.empty()) return kFailed;
    out << DiskPath(written) << "\n";
    return kOk;
  }

  // The search window's button with the boxes of the options given checked:
  // the list view's columns, tab-separated, one row a line.
  int Search(const Args& a) {
    // Search takes no positional words, only the three options.
    std::optional<CommandLine> c = ParseCommandLine(a, 0, {"--artist", "--title", "--seconds"});
    if (!c) return Usage();
    // A box counts as checked when its option was given, even with an empty value; absent options
    // give empty text.
    SearchForm form{c->Has("--artist"), c->Has("--title"), c->Has("--seconds"), c->Gbk("--artist"),
                    c->Gbk("--title"), c->Gbk("--seconds")};
    const SearchPattern pattern = MakeSearchPattern(form);
    // An empty pattern fails before anything is sent, as does a connection kind of 0.
    if (pattern.pattern.empty() || ConnectionKind(config) == 0) return kFailed;
    OperationGeneration generation;
    std::optional<std::vector<SearchRow>> rows = SearchLyrics(config, pattern.pattern, generation.Begin(), nullptr);
    for (std::size_t i = 0; rows && i < rows->size(); ++i) {
      // Rows are numbered from 1. Only the first column is converted from GBK; the other four are
      // printed as they come.
      std::array<std::string, 5> columns = SearchRowColumns(static_cast<int>(i + 1), (*rows)[i]);
      out << GbkToUtf8(columns[0]) << '\t' << columns[1] << '\t' << columns[2] << '\t' << columns[3] << '\t'
          << columns[4] << "\n";
    }
    // An empty result list still succeeds; only a missing result fails.
    return rows ? kOk : kFailed;
  }

  // A missing result and one that is not done both become nullopt, so callers only ever see
  // finished results.
  std::optional<LyricOpResult> LyricOperation(LyricOp op, const std::string& name) {
    if (ConnectionKind(config) == 0) return std::nullopt;
    OperationGeneration generation;
    std::optional<LyricOpResult> r = RunLyricOp(config, op, Utf8ToGbk(name), generation.Begin(), nullptr);
    if (!r || !r->done) return std::nullopt;
    return r;
  }

  int Preview(const std::string& name) {
    std::optional<LyricOpResult> r = LyricOperation(LyricOp::kPreview, name);
    if (!r) return kFailed;
    out << ShownLines(r->text) << "\n";
    return kOk;
  }

  // Logs in as the login window does, then the "下载" button: the path written.
  int Save(const Args& a) {
    std::optional<CommandLine> c = ParseCommandLine(a, 2, {"--user", "--password"});
    // NAME and FOLDER are positional, and both the user and the password options are required.
    if (!c || !c->Has("--user") || !c->Has("--password")) return Usage();
    const std::string folder = AbsolutePath(ProgramPath(c->positional[1]));
    // An empty CheckPath result is reported before any network work begins.
    if (CheckPath(folder, true).empty()) {
      err << "htonal-space: no folder " << c->positional[1] << "\n";
      return kFailed;
    }
    AccountSession session;
    if (Login(c->options["--user"], c->options["--password"], &session) != kOk) return kFailed;
    // SaveButtonActs decides from the connection kind and the user's points whether the button
    // would act; when it would not, the command ends with 1 and no message.
    if (!SaveButtonActs(ConnectionKind(config), session.points)) return kFailed;
    // The lyric is fetched first, then saved under the session's user name with a second
    // generation.
    std::optional<LyricOpResult> fetched = LyricOperation(LyricOp::kSave, c->positional[0]);
    if (!fetched) return kFailed;
    OperationGeneration generation;
    std::optional<SaveOutcome> saved =
        SaveLyric(config, *fetched, folder, session.userName, generation.Begin(), nullptr);
    // kEndedQuietly fails with no output, while kWriteFailed also names the path on the error
    // stream.
    if (!saved || saved->result == SaveResult::kEndedQuietly) return kFailed;
    if (saved->result == SaveResult::kWriteFailed) {
      err << "htonal-space: could not write " << DiskPath(saved->path) << "\n";
      return kFailed;
    }
    out << DiskPath(saved->path) << "\n";
    return kOk;
  }

  // A rating of the lyric NAME, then its counters.
  int Rate(const Args& a) {
    if (a[1] != "good" && a[1] != "bad") return Usage();
    // TryBegin must succeed before RateLyric is called, and the same flag is passed into it.
    RatingBusyFlag busy;
    if (!busy.TryBegin() || !RateLyric(config, Utf8ToGbk(a[0]), a[1] == "good", busy)) return kFailed;
    // The counters come from calling Stats with the name alone, so Stats makes its own connection
    // check again.
    return Stats({a[0]});
  }

  // The background fetch for the song at SONGPATH: the lyric's timed lines.
  int Fetch(const Args& a) {
    std::optional<CommandLine> c = ParseCommandLine(a, 1, {"--length"});
    if (!c || !c->Has("--length")) return Usage();
    const int32_t lengthMs = static_cast<int32_t>(ScaledValue(c->options["--length"], 1, 0, INT32_MAX));
    // The key is built from the song's absolute path and the length, with 0 as the third argument.
    const std::string key = SongKey(AbsolutePath(ProgramPath(c->positional[0])), lengthMs, 0);
    if (ConnectionKind(config) == 0) return kFailed;
    OperationGeneration generation;
    std::optional<std::string> compiled = FetchSongLyric(config, key, generation.Begin(), nullptr);
    LyricDocument doc;
    if (!compiled || !LoadSpaceLyric(doc, *compiled, lengthMs)) return kFailed;
    // Prints lastLine - 1 as the number of lines.
    out << "lines " << doc.lastLine - 1 << "\n";
    return kOk;
  }

  // Logs in, then the upload window's "上传": its message.
  int Upload(const Args& a) {
    std::optional<CommandLine> c =
        ParseCommandLine(a, 1, {"--artist", "--title", "--seconds", "--user", "--password"});
    if (!c || !c->Has("--user") || !c->Has("--password")) return Usage();
    AccountSession session;
    if (Login(c->options["--user"], c->options["--password"], &session) != kOk) return kFailed;
    // A missing --artist, --title or --seconds leaves that field empty; PrepareUpload decides
    // whether the form is enough.
    UploadForm form{c->Gbk("--artist"), c->Gbk("--title"), c->Gbk("--seconds"), "",
                    AbsolutePath(ProgramPath(c->positional[0]))};
    std::optional<UploadRequest> request = PrepareUpload(form, session.userName);
    if (!request) return kFailed;
    OperationGeneration generation;
    std::optional<std::string> message = UploadLyric(config, *request, generation.Begin(), nullptr);
    if (!message) return kFailed;
    if (!message->empty()) Say(*message);
    // Only the exact upload success message gives 0; any other message is printed and gives 1.
    return *message == Utf8ToGbk("上传成功！") ? kOk : kFailed;
  }

  int Usage() {
    err << "usage: htonal-space config | calendar day-number|date | parse-date FILE | date |\n"
           "       register NAME PASSWORD HINT ANSWER | login NAME PASSWORD | hint NAME |\n"
           "       answer-login NAME HINT ANSWER | modify NAME OLDPASSWORD NEWPASSWORD HINT ANSWER |\n"
           "       stats NAME [--add download|good|bad] | update-check --app-path DIR |\n"
           "       search [--artist A] [--title T] [--seconds S] | preview NAME | rate NAME good|bad |\n"
           "       save NAME FOLDER --user U --password P | fetch SONGPATH --length MS |\n"
           "       upload LYRICFILE --artist A --title T --seconds S --user U --password P\n";
    return kBadArguments;
  }
};

}  // namespace

// Commands whose arguments are fixed words or options are matched first, by hand. The rest come
// from a table whose argument counts are checked before the lambda runs, so every rest[i] used
// inside a lambda is in range.
int RunSpaceTool(const std::vector<std::string>& args, const SpaceConfig& config, std::istream& in,
                 std::ostream& out, std::ostream& err) {
  Tool tool{config, in, out, err};
  if (args.empty()) return tool.Usage();
  const std::string& command = args[0];
  const Args rest(args.begin() + 1, args.end());
  struct Command {
    std::size_t arguments;
    std::function<int()> run;
  };
  const std::map<std::string, Command> commands = {
      {"config", {0, [&] { return tool.Config(); }}},
      {"parse-date", {1, [&] { return tool.ParseDateFile(rest[0]); }}},
      {"date", {0, [&] { return tool.PrintDate(FetchNetworkDateNow(config)); }}},
      {"register", {4, [&] { return tool.Register(rest); }}},
      {"login", {2, [&] { return tool.Login(rest[0], rest[1]); }}},
      {"hint", {1, [&] { return tool.Hint(rest); }}},
      {"answer-login", {3, [&] { return tool.AnswerLogin(rest); }}},
      {"modify", {5, [&] { return tool.Modify(rest); }}},
      {"preview", {1, [&] { return tool.Preview(rest[0]); }}},
      {"rate", {2, [&] { return tool.Rate(rest); }}},
  };
  // calendar accepts exactly one of two words. Anything else falls through to the table, which has
  // no calendar entry, and so ends in Usage.
  if (command == "calendar" && rest.size() == 1 && rest[0] == "day-number") return tool.DayNumbers();
  if (command == "calendar" && rest.size() == 1 && rest[0] == "date") return tool.Dates();
  // Stats checks its own argument count.
  if (command == "stats" && !rest.empty()) return tool.Stats(rest);
  if (command == "update-check" && rest.size() == 2 && rest[0] == "--app-path") return tool.UpdateCheck(rest[1]);
  // These four parse their own arguments, so they accept any rest.
  if (command == "search") return tool.Search(rest);
  if (command == "save") return tool.Save(rest);
  if (command == "fetch") return tool.Fetch(rest);
  if (command == "upload") return tool.Upload(rest);
  auto it = commands.find(command);
  // An unknown command or a wrong argument count prints the usage and returns 2.
  if (it == commands.end() || rest.size() != it->second.arguments) return tool.Usage();
  return it->second.run();
}

}  // namespace htonal

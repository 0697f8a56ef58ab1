/*
 * Gets today's date from an HTTP server's Date header, shifted eight hours ahead, and keeps it in
 * a shared state. FetchNetworkDateNow sends one GET, parses the reply with ParseNetworkDate and
 * returns "" on any failure. NetworkDateState::Fetch runs that on a detached thread, and its busy
 * flag allows one fetch at a time. The first non-empty date is stored under the mutex and is never
 * replaced afterwards.
 */
#include "lyricspace/network_date.h"

#include <cmath>
#include <thread>
#include <vector>

#include "lyricspace/calendar.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

constexpr std::size_t kReceiveBytes = 1024;
// Each month takes five characters, so a match's offset divided by 5 gives the month.
constexpr std::string_view kMonths = "JAN  FEB  MAR  APR  MAY  JUN  JUL  AUG  SEP  OCT  NOV  DEC  ";

std::vector<std::string_view> SplitAtBlanks(std::string_view s) {
  std::vector<std::string_view> fields;
  std::size_t from = 0;
  for (;;) {
    std::size_t at = s.find(' ', from);
    // Consecutive blanks produce empty fields, which stay in the list.
    fields.push_back(TrimSpaces(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from)));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return fields;
}

// The 1-based month of a name in the table of 5-character entries; a text
// found nowhere gives 0. An empty text is found at the table's start.
int32_t MonthOf(std::string_view name) {
  // "MAR" is found at 10, so position 11 gives floor(10/5)+1 = 3; a name not found gives position
  // 0, and floor(-1/5)+1 = 0; an empty name gives position 1, so month 1.
  std::size_t at = kMonths.find(ToUpperAscii(name));
  const int64_t position = at == std::string_view::npos ? 0 : static_cast<int64_t>(at) + 1;
  return static_cast<int32_t>(std::floor((position - 1) / 5.0) + 1);
}

int32_t WholeValue(std::string_view s) { return static_cast<int32_t>(ScaledValue(s, 1, -100000, 100000)); }

}  // namespace

std::string DateRequest(std::string_view host) {
  const std::string h(host);
  return "GET http://" + h + "/index.html HTTP/1.0\r\n" + "Referer: http://" + h + "/\r\n" +
         "User-Agent: ptk HTTP FILE DOWNLOAD\r\n" + "\r\n";
}

std::string ParseNetworkDate(std::string_view received) {
  std::size_t at = received.find("Date:");
  if (at == std::string_view::npos) return "";
  // At most 100 characters after "Date:" are looked at; text up to the first comma, the weekday,
  // is dropped.
  std::string_view text = received.substr(at + 5, 100);
  if (std::size_t comma = text.find(','); comma != std::string_view::npos) text = text.substr(comma + 1);
  text = TrimSpaces(text);
  std::size_t gmt = text.find("GMT");
  if (gmt == std::string_view::npos) return "";
  std::vector<std::string_view> f = SplitAtBlanks(TrimSpaces(text.substr(0, gmt)));
  // Padding with empty views lets f[3] be read even when the header has fewer fields.
  f.resize(std::max<std::size_t>(f.size(), 4));
  const int32_t day = WholeValue(f[0]);
  const int32_t month = MonthOf(f[1]);
  const int32_t year = WholeValue(f[2]);
  // Only the first two characters of the time field are used, the hour.
  const double hour = LeadingValue(f[3].substr(0, 2));
  // Hour 16 adds 24/24, so the date moves one day on; hour 15 adds 23/24, and floor keeps the same
  // day.
  const double shifted = DateToDayNumber(year, month, day) + (hour + 8) / 24;
  return DayNumberToDate(static_cast<int64_t>(std::floor(shifted)));
}

std::string FetchNetworkDateNow(const SpaceConfig& config) {
  // Connection kind 0 sends no request at all.
  if (ConnectionKind(config) == 0) return "";
  std::optional<std::string> received =
      TcpRequestOnce(config.dateHost, config.datePort, DateRequest(config.dateHost), config.timeoutMs, kReceiveBytes);
  return received ? ParseNetworkDate(*received) : "";
}

bool NetworkDateState::Fetch(const SpaceConfig& config, std::function<void(const std::string&)> done) {
  if (!Date().empty()) return false;
  bool idle = false;
  // Only the caller that flips busy from false to true starts a thread; a fetch already running
  // makes this return false.
  if (!shared_->busy.compare_exchange_strong(idle, true)) return false;
  std::thread([shared = shared_, config, done = std::move(done)] {
    std::string date = FetchNetworkDateNow(config);
    if (!date.empty()) {
      std::lock_guard<std::mutex> lock(shared->mutex);
      if (shared->date.empty()) shared->date = date;
    }
    // Busy is cleared before done runs, so a Fetch called from done is not refused as busy.
    shared->busy.store(false);
    if (done) done(date);
  }).detach();
  return true;
}

std::string NetworkDateState::Date() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->date;
}

void NetworkDateState::Set(const std::string& date) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  // As in the fetch thread, an existing date is kept and later ones are ignored.
  if (shared_->date.empty()) shared_->date = date;
}

}  // namespace htonal

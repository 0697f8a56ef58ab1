/*
 * Tests two things. DateRequest must build a four-line HTTP/1.0 GET for the host's index page,
 * ending in a blank line. ParseNetworkDate must turn the GMT Date header of a server answer into
 * an "AD" month-day-year date for UTC+8, or return an empty string when it cannot.
 */
#include "lyricspace/network_date.h"

#include <gtest/gtest.h>

namespace htonal {
namespace {

TEST(NetworkDate, TheRequestIsExactlyFourLines) {
  EXPECT_EQ(DateRequest("time.example"),
            "GET http://time.example/index.html HTTP/1.0\r\n"
            "Referer: http://time.example/\r\n"
            "User-Agent: ptk HTTP FILE DOWNLOAD\r\n"
            "\r\n");
}

TEST(NetworkDate, TheDateHeaderGivesTodayInUtcPlusEight) {
  // Wraps a date in a 404 answer with headers on both sides, so the status code and the
  // neighbouring headers do not matter.
  auto answer = [](const std::string& date) {
    return "HTTP/1.0 404 File not found\r\nServer: x\r\nDate: " + date + "\r\nContent-Type: text/html\r\n\r\n<html>";
  };
  struct Case { std::string received; const char* date; };
  // Eight hours are added to GMT: 15:59:59 stays on the 15th, 16:00:00 becomes the 16th, 31 Dec
  // 20:00 rolls into 2009, and 28 Feb 23:00 of leap 2008 gives 29 Feb. Case is ignored in day and
  // month names, but a month must be a three-letter name.
  const Case cases[] = {
      {answer("Tue, 15 Jul 2008 15:59:59 GMT"), "AD07-15-2008"},
      {answer("Tue, 15 Jul 2008 16:00:00 GMT"), "AD07-16-2008"},
      {answer("Wed, 31 Dec 2008 20:00:00 GMT"), "AD01-01-2009"},
      {answer("Thu, 28 Feb 2008 23:00:00 GMT"), "AD02-29-2008"},
      {answer("tue, 15 jul 2008 01:00:00 GMT"), "AD07-15-2008"},
      {answer("15 Jul 2008 01:00:00 GMT"), "AD07-15-2008"},  // no weekday, no comma
      {answer("Tue, 15 July 2008 01:00:00 GMT"), ""},       // not a table entry
      {answer("Tue, 15 Jul 2008 01:00:00 UTC"), ""},
      {answer("Tue, 31 Feb 2008 01:00:00 GMT"), ""},
      {"HTTP/1.0 200 OK\r\n\r\n", ""},
      {"Date:", ""},
      {"", ""},
      {"Date: , GMT", ""},
      {std::string("Date: Tue, 15 Jul 2008 15:00:00 GMT\0junk", 41), "AD07-15-2008"},
  };
  // The last case holds 41 bytes, with an embedded NUL and junk after the header, and still
  // parses.
  for (const Case& c : cases) EXPECT_EQ(ParseNetworkDate(c.received), c.date) << c.received;
}

}  // namespace
}  // namespace htonal

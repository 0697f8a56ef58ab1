/*
 * Text helpers of an FTP client that need no connection: URL escaping of folder paths, joining
 * folders, checking names, turning listings into FtpFindData entries, and "*"/"?" matching.
 * ParseListing splits a listing at LF, strips a trailing CR, and sends each line to ParseMlsdLine
 * or to ParseListLine. ParseListLine picks the Unix or DOS parser by the line's first byte. Every
 * parser returns nullopt for ".", "..", and lines it cannot read, so those lines are simply left
 * out. No state is shared between calls.
 */
#include "platform/ftp_text.h"

#include <array>
#include <charconv>

namespace htonal::ftp {
namespace {

bool IsUnreserved(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Overflow, trailing text ("12x"), an empty string, or a negative value all give 0.
int64_t ParseSize(std::string_view digits) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return (error == std::errc() && end == digits.data() + digits.size() && value >= 0) ? value : 0;
}

bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }

// A whitespace-separated field and where it ends in the line.
struct Field {
  std::string_view text;
  // Index just past the field, used to find where a name containing blanks begins.
  std::size_t end;
};

// Stops after maxFields, so the tail of the line, such as a name with blanks, is left unsplit.
std::vector<Field> SplitFields(std::string_view line, std::size_t maxFields) {
  std::vector<Field> fields;
  std::size_t i = 0;
  while (fields.size() < maxFields) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    fields.push_back({line.substr(start, i - start), i});
  }
  return fields;
}

bool IsMonth(std::string_view text) {
  static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
  for (std::string_view month : kMonths) {
    if (EqualsIgnoringCase(text, month)) return true;
  }
  return false;
}

bool IsTimeOrYear(std::string_view text) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return AllDigits(text);
  // Both "20:36" and "2026" pass; "20:" fails because its part after the colon is empty.
  return AllDigits(text.substr(0, colon)) && AllDigits(text.substr(colon + 1));
}

// "-rw-r--r-- 1 owner group 6 Dec 12 20:36 name": the size stands before
// the month; the name is what follows the time (or year) and one blank.
std::optional<FtpFindData> ParseUnixLine(std::string_view line) {
  // Takes the first place where a month is followed by a day and a time or year, and is preceded
  // by a digit-only size field.
  std::vector<Field> fields = SplitFields(line, 9);
  for (std::size_t i = 2; i + 2 < fields.size(); ++i) {
    if (!IsMonth(fields[i].text) || !AllDigits(fields[i + 1].text) || !IsTimeOrYear(fields[i + 2].text) ||
        !AllDigits(fields[i - 1].text)) {
      continue;
    }
    // In "-rw-r--r-- 1 owner group 6 Dec 12 20:36 my file", the month is field 5, the size "6" is
    // field 4, and the name starts one byte after "20:36", giving "my file".
    std::size_t nameStart = fields[i + 2].end + 1;
    if (nameStart >= line.size()) return std::nullopt;
    FtpFindData entry;
    entry.name = std::string(line.substr(nameStart));
    entry.folder = line[0] == 'd';
    if (line[0] == 'l') {
      // A symbolic link line reads "name -> target"; only the name is kept.
      std::size_t arrow = entry.name.find(" -> ");
      if (arrow != std::string::npos) entry.name.resize(arrow);
    }
    entry.size = entry.folder ? 0 : ParseSize(fields[i - 1].text);
    if (IsDotEntry(entry.name)) return std::nullopt;
    return entry;
  }
  return std::nullopt;
}

// "12-12-26  08:36PM       <DIR>          name" or "...  1234 name".
std::optional<FtpFindData> ParseDosLine(std::string_view line) {
  std::vector<Field> fields = SplitFields(line, 3);
  // The first field must look like a DOS date, at least 8 bytes long with "-" as its third byte.
  if (fields.size() < 3 || fields[0].text.size() < 8 || fields[0].text[2] != '-') return std::nullopt;
  // Any number of blanks after the size or <DIR> is skipped; blanks inside the name are kept.
  std::size_t nameStart = fields[2].end;
  while (nameStart < line.size() && line[nameStart] == ' ') ++nameStart;
  if (nameStart >= line.size()) return std::nullopt;
  FtpFindData entry;
  entry.name = std::string(line.substr(nameStart));
  entry.folder = fields[2].text == "<DIR>";
  // The third field must be "<DIR>" or a digit-only size.
  if (!entry.folder && !AllDigits(fields[2].text)) return std::nullopt;
  entry.size = entry.folder ? 0 : ParseSize(fields[2].text);
  if (IsDotEntry(entry.name)) return std::nullopt;
  return entry;
}

}  // namespace

std::string EscapeUrlBytes(std::string_view bytes, bool keepSlash) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Three bytes out for each byte in is the worst case.
  out.reserve(bytes.size() * 3);
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    // A GBK byte of 0x80 or above is never unreserved, so it is always escaped: "a b/c" becomes
    // "a%20b/c".
    if (IsUnreserved(byte) || (keepSlash && c == '/')) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

std::string FolderUrlPath(std::string_view folder) {
  // "/pub/x/" becomes "%2Fpub/x/", so the path starts from the server root and not from the login
  // folder.
  if (!folder.empty() && folder.front() == '/') return "%2F" + EscapeUrlBytes(folder.substr(1), true);
  return EscapeUrlBytes(folder, true);
}

std::optional<std::string> JoinFolder(std::string_view current, std::string_view change) {
  if (change.empty()) return std::nullopt;
  // Text only, so ".." is kept as written: "pub/" with "x" gives "pub/x/", and "/a" gives "/a/".
  std::string folder = change.front() == '/' ? std::string(change) : std::string(current) + std::string(change);
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool IsPlainName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    // Bytes 0x80 and above, including both bytes of a GBK character, pass.
    if (c == '/' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::optional<FtpFindData> ParseMlsdLine(std::string_view line) {
  // "fact=value;fact=value; name": the facts hold no blank, the name may.
  std::size_t blank = line.find(' ');
  // A line with no blank, or with nothing after its first blank, names nothing.
  if (blank == std::string_view::npos || blank + 1 >= line.size()) return std::nullopt;
  std::string_view facts = line.substr(0, blank);
  FtpFindData entry;
  entry.name = std::string(line.substr(blank + 1));
  std::string_view type;
  while (!facts.empty()) {
    std::size_t end = facts.find(';');
    std::string_view fact = facts.substr(0, end);
    facts = end == std::string_view::npos ? std::string_view() : facts.substr(end + 1);
    std::size_t equals = fact.find('=');
    // A fact without "=", including the empty fact after a final ";", is skipped.
    if (equals == std::string_view::npos) continue;
    std::string_view key = fact.substr(0, equals);
    std::string_view value = fact.substr(equals + 1);
    // Keys are compared case-insensitively; when a key repeats, its last value wins.
    if (EqualsIgnoringCase(key, "type")) type = value;
    if (EqualsIgnoringCase(key, "size")) entry.size = ParseSize(value);
  }
  // In MLSD, "cdir" is the listed folder itself and "pdir" is its parent.
  if (EqualsIgnoringCase(type, "cdir") || EqualsIgnoringCase(type, "pdir") || IsDotEntry(entry.name)) {
    return std::nullopt;
  }
  // Every type other than "dir", including a missing one, counts as a file.
  entry.folder = EqualsIgnoringCase(type, "dir");
  if (entry.folder) entry.size = 0;
  return entry;
}

std::optional<FtpFindData> ParseListLine(std::string_view line) {
  if (line.empty()) return std::nullopt;
  // These are the first letters of a Unix mode string; a "total 12" line starts with "t" and is
  // dropped.
  if (std::string_view("-dlbcps").find(line[0]) != std::string_view::npos) return ParseUnixLine(line);
  // DOS lines start with the date's first digit.
  if (line[0] >= '0' && line[0] <= '9') return ParseDosLine(line);
  return std::nullopt;
}

std::vector<FtpFindData> ParseListing(std::string_view text, bool mlsd) {
  std::vector<FtpFindData> entries;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::optional<FtpFindData> entry = mlsd ? ParseMlsdLine(line) : ParseListLine(line);
    if (entry) entries.push_back(std::move(*entry));
  }
  return entries;
}

// Pattern "a*c" against "abcc": "a" matches, "*" records its position, and each failed "c"
// restarts one byte further along until the final "c" lines up with the end.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  // Greedy match that returns to the last "*" on a mismatch: O(n * m) at worst.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starP = std::string_view::npos;
  std::size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace htonal::ftp

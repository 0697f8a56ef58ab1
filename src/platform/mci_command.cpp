/*
 * Turns an MCI command string into an MciCommand or the error code MCI would answer. Tokenize
 * splits the text, and the lowercased first token picks the path. An open goes to ParseOpen, which
 * reads the file path and then keyword/value pairs. Any other verb is matched against each of its
 * kPhrases word sequences. When none fits, the error reported comes from the candidate whose match
 * got furthest.
 */
#include "platform/mci_command.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/gbk_text.h"
#include "platform/mci.h"

namespace htonal {
namespace {

// Every command but open is its verb, the alias, then one of these word
// sequences; "#" stands for an integer.
struct Phrase {
  std::string_view verb;
  std::string_view words;
  MciAction action;
  // Used only by the audio channel phrases; the others keep both sides false.
  MciChannels channels{};
};

constexpr MciChannels kAll{true, true};
constexpr MciChannels kLeft{true, false};
constexpr MciChannels kRight{false, true};

// The first phrase that fully matches wins; the failed matches are only compared to pick the
// error.
constexpr std::array kPhrases = {
    Phrase{"set", "time format ms", MciAction::kSetTimeFormatMs},
    Phrase{"set", "time format milliseconds", MciAction::kSetTimeFormatMs},
    Phrase{"set", "audio all on", MciAction::kChannelOn, kAll},
    Phrase{"set", "audio all off", MciAction::kChannelOff, kAll},
    Phrase{"set", "audio left on", MciAction::kChannelOn, kLeft},
    Phrase{"set", "audio left off", MciAction::kChannelOff, kLeft},
    Phrase{"set", "audio right on", MciAction::kChannelOn, kRight},
    Phrase{"set", "audio right off", MciAction::kChannelOff, kRight},
    Phrase{"status", "length", MciAction::kStatusLength},
    Phrase{"status", "position", MciAction::kStatusPosition},
    Phrase{"status", "mode", MciAction::kStatusMode},
    Phrase{"setaudio", "volume to #", MciAction::kSetVolume},
    Phrase{"setaudio", "on", MciAction::kSoundOn},
    Phrase{"setaudio", "off", MciAction::kSoundOff},
    Phrase{"play", "", MciAction::kPlay},
    Phrase{"pause", "", MciAction::kPause},
    Phrase{"seek", "to #", MciAction::kSeek},
    Phrase{"seek", "to start", MciAction::kSeekToStart},
    Phrase{"seek", "to end", MciAction::kSeekToEnd},
    Phrase{"close", "", MciAction::kClose},
};

// An open whose type is not one of these fails with kMciErrCannotLoadDriver.
constexpr std::array<std::string_view, 3> kOpenTypes = {"mpegvideo", "waveaudio", "sequencer"};
constexpr int64_t kMaxVolume = 1000;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits at blanks; a token that begins with a double quote runs to the next
// one. Neither mark can be the second byte of a GBK character.
std::optional<std::vector<std::string>> Tokenize(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    if (text[i] == '"') {
      // An unclosed quote fails the whole string; a pair of adjacent quotes yields an empty token.
      std::size_t close = FindAsciiChar(text, '"', i + 1);
      if (close == kNotFound) return std::nullopt;
      tokens.emplace_back(text.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    // Steps by CharSize so a GBK character is passed whole and its trail byte is never tested as a
    // blank.
    std::size_t end = i;
    while (end < text.size() && !IsBlank(text[end])) end += CharSize(text, end);
    tokens.emplace_back(text.substr(i, end - i));
    i = end;
  }
  return tokens;
}

// Splits only on single spaces; an empty phrase gives no words, so play, pause and close accept
// nothing after the alias.
std::vector<std::string_view> Words(std::string_view phrase) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < phrase.size()) {
    std::size_t end = phrase.find(' ', i);
    if (end == std::string_view::npos) end = phrase.size();
    words.push_back(phrase.substr(i, end - i));
    i = end + 1;
  }
  return words;
}

struct PhraseMatch {
  uint32_t error = 0;
  int score = 0;  // the further a failed match got, the better its error fits
  int64_t value = 0;
};

// Breaks ties between failures that stopped at the same word: a bad integer beats a missing
// parameter, which beats an unrecognized word.
int Severity(uint32_t error) {
  if (error == kMciErrBadInteger) return 2;
  if (error == kMciErrMissingParameter) return 1;
  return 0;
}

PhraseMatch MatchPhrase(const Phrase& phrase, const std::vector<std::string>& args) {
  PhraseMatch m;
  std::vector<std::string_view> words = Words(phrase.words);
  std::size_t i = 0;
  // The loop still increments i past the word that failed, so i counts that word too.
  for (; i < words.size() && m.error == 0; ++i) {
    if (i >= args.size()) {
      m.error = kMciErrMissingParameter;
    } else if (words[i] == "#") {
      std::optional<int64_t> n = ParseMciInteger(args[i]);
      if (n) m.value = *n;
      else m.error = kMciErrBadInteger;
    } else if (ToLowerAscii(args[i]) != words[i]) {
      m.error = kMciErrUnrecognizedCommand;
    }
  }
  // Words left over after a full match make the command unrecognized.
  if (m.error == 0 && args.size() > words.size()) m.error = kMciErrUnrecognizedCommand;
  // For example, "setaudio a volume to" against "volume to #" runs out at the third word: i = 3
  // and the score is 3*4+1 = 13. Against "on" it fails at once with a score of 4, so the
  // missing-parameter error wins.
  m.score = static_cast<int>(i) * 4 + Severity(m.error);
  return m;
}

// A phrase can match and still fail here; only the lower bound of a seek is checked.
uint32_t CheckRange(const MciCommand& c) {
  if (c.action == MciAction::kSetVolume && (c.value < 0 || c.value > kMaxVolume)) return kMciErrOutOfRange;
  if (c.action == MciAction::kSeek && c.value < 0) return kMciErrOutOfRange;
  return 0;
}

MciParse ParsePhrase(std::string_view verb, const std::vector<std::string>& tokens) {
  MciParse parse;
  // The alias is filled before any check, so even an unknown verb reports it.
  parse.command.alias = tokens.size() > 1 ? tokens[1] : "";
  // Arguments start after the alias; min keeps a one-token string from running past the end.
  std::vector<std::string> args(tokens.begin() + std::min<std::size_t>(2, tokens.size()), tokens.end());
  parse.knownVerb = std::any_of(kPhrases.begin(), kPhrases.end(), [&](const Phrase& p) { return p.verb == verb; });
  if (!parse.knownVerb || tokens.size() < 2) {
    parse.error = parse.knownVerb ? kMciErrMissingParameter : kMciErrUnrecognizedCommand;
    return parse;
  }
  // The starting score of -1 lets the first failed candidate always replace this.
  PhraseMatch best{kMciErrUnrecognizedCommand, -1, 0};
  for (const Phrase& phrase : kPhrases) {
    if (phrase.verb != verb) continue;
    PhraseMatch m = MatchPhrase(phrase, args);
    if (m.error == 0) {
      parse.command.action = phrase.action;
      parse.command.channels = phrase.channels;
      parse.command.value = m.value;
      parse.error = CheckRange(parse.command);
      return parse;
    }
    // Strictly greater, so on a tie the earlier phrase in kPhrases keeps its error. For example,
    // "seek a to x" scores 10 (bad integer) on "to #" and 8 on "to start", so it reports a bad
    // integer.
    if (m.score > best.score) best = m;
  }
  parse.error = best.error;
  return parse;
}

// What follows each keyword of an open.
enum class OpenValue { kAlias, kType, kInteger, kWord };

struct OpenFlag {
  std::string_view keyword;
  OpenValue value;
};

constexpr std::array kOpenFlags = {
    OpenFlag{"alias", OpenValue::kAlias},
    OpenFlag{"type", OpenValue::kType},
    // The window handle and style only matter to video, which this device never shows.
    OpenFlag{"parent", OpenValue::kInteger},
    OpenFlag{"style", OpenValue::kWord},
};

// Only the alias is kept. A parent is checked as an integer and then dropped, and any style word
// is accepted.
uint32_t ApplyOpenFlag(OpenValue kind, const std::string& value, MciCommand& c) {
  switch (kind) {
    case OpenValue::kAlias:
      c.alias = value;
      return 0;
    case OpenValue::kType: {
      std::string type = ToLowerAscii(value);
      bool known = std::find(kOpenTypes.begin(), kOpenTypes.end(), type) != kOpenTypes.end();
      return known ? 0 : kMciErrCannotLoadDriver;
    }
    case OpenValue::kInteger: return ParseMciInteger(value) ? 0 : kMciErrBadInteger;
    case OpenValue::kWord: return 0;
  }
  // Reached only for a value outside the four enumerators.
  return kMciErrUnrecognizedCommand;
}

MciParse ParseOpen(const std::vector<std::string>& tokens) {
  MciParse parse;
  parse.knownVerb = true;
  parse.command.action = MciAction::kOpen;
  if (tokens.size() < 2) {
    parse.error = kMciErrMissingParameter;
    return parse;
  }
  parse.command.path = tokens[1];
  parse.command.alias = tokens[1];  // MCI's alias when none is given
  // Reads keyword/value pairs until the first error; a repeated alias keyword leaves the last one.
  for (std::size_t i = 2; i < tokens.size() && parse.error == 0; i += 2) {
    std::string keyword = ToLowerAscii(tokens[i]);
    auto flag = std::find_if(kOpenFlags.begin(), kOpenFlags.end(),
                             [&](const OpenFlag& f) { return f.keyword == keyword; });
    // A keyword at the very end, with no value after it, gives kMciErrMissingParameter.
    if (flag == kOpenFlags.end()) parse.error = kMciErrUnrecognizedCommand;
    else if (i + 1 >= tokens.size()) parse.error = kMciErrMissingParameter;
    else parse.error = ApplyOpenFlag(flag->value, tokens[i + 1], parse.command);
  }
  return parse;
}

}  // namespace

MciParse ParseMciCommand(std::string_view text) {
  std::optional<std::vector<std::string>> tokens = Tokenize(text);
  // Both an unbalanced quote and a blank string come back as unrecognized.
  if (!tokens || tokens->empty()) return MciParse{kMciErrUnrecognizedCommand, false, {}};
  std::string verb = ToLowerAscii((*tokens)[0]);
  if (verb == "open") return ParseOpen(*tokens);
  return ParsePhrase(verb, *tokens);
}

std::optional<int64_t> ParseMciInteger(std::string_view text) {
  // 18 digits stay below 10^18, so the sum cannot overflow. A 19-digit number is rejected even
  // when it would fit.
  constexpr std::size_t kMaxDigits = 18;  // fits int64 without overflow checks
  bool negative = !text.empty() && text[0] == '-';
  // Only one sign is stripped: "+-5" fails on the '-', and a lone sign fails as empty.
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  if (text.empty() || text.size() > kMaxDigits) return std::nullopt;
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return negative ? -n : n;
}

bool SameAlias(std::string_view a, std::string_view b) { return ToLowerAscii(a) == ToLowerAscii(b); }

// The name is compared case-sensitively; "wav:" with no path after it is rejected.
std::optional<AudioOutput> ParseAudioOutput(std::string_view name) {
  constexpr std::string_view kWavPrefix = "wav:";
  if (name.empty()) return AudioOutput{};
  if (name == "null") return AudioOutput{AudioOutput::Kind::kNull, ""};
  if (name.starts_with(kWavPrefix) && name.size() > kWavPrefix.size()) {
    return AudioOutput{AudioOutput::Kind::kWav, std::string(name.substr(kWavPrefix.size()))};
  }
  return std::nullopt;
}

}  // namespace htonal

#include "platform/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

// The registry reads a value into a buffer of this size; a text that does not
// fit (no room is left for its terminating zero) reads as "".
constexpr std::size_t kReadBuffer = 1024;
constexpr std::size_t kMaxWrite = kReadBuffer - 1;
// Far beyond any real store; a larger file is not ours.
constexpr std::size_t kMaxFileBytes = 4 << 20;
constexpr std::string_view kRunValueName = "hTonal";

// ---- Names and texts ------------------------------------------------------

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ToUpperAscii(a) == ToUpperAscii(b);
}

// What a read through the 1024-byte buffer gives back.
std::string ReadBack(std::string_view stored) {
  if (stored.size() >= kReadBuffer) return "";
  return std::string(TrimSpaces(stored.substr(0, stored.find('\0'))));
}

// The registry cuts bytes; we cut at a character boundary instead, so that a
// long history never ends in half a character that no conversion could show.
std::string_view CutForWrite(std::string_view text) {
  return text.substr(0, CharBoundaryPrefix(text, kMaxWrite));
}

// ---- Files ------------------------------------------------------------------

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config";
  return "";
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Creates the missing folders of an absolute path, private to the user as the
// configuration folders should be.
bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the missing folders, then replaces the file in one rename.
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode) {
  return !path.empty() && MakeFolders(FolderOf(path)) && ReplaceFileAtomically(path, bytes, mode);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool IsValidUtf8(std::string_view text) { return Utf16ToUtf8(Utf8ToUtf16(text)) == text; }

// ---- The user store ---------------------------------------------------------
//
// One UTF-8 text file:
//
//   # hTonal registry 1
//   [Software\hTonal]
//   Version=1.0
//   AudioFileInitPath=/home/me/音乐/
//   # end
//
// "[key path]" opens a key, "name=text" is a value of it, other "#" lines are
// comments. Every byte that could not stand there as itself is written "%XX"
// (hex): "%", "=", "[", "]", control characters (CR, LF, zero), a blank at
// either end, "#" at the start, and GBK characters that have no UTF-8 form.
// The first and last lines are exactly as above. A file damaged somewhere (a
// line that is not well-formed or not UTF-8, a missing first or last line, a
// last line cut short) still gives every other line; lines may end in CR LF.
// Such a file is kept as "registry.bad" when the store is next replaced.

constexpr std::string_view kStoreHeader = "# hTonal registry 1";
constexpr std::string_view kStoreNote =
    "# UTF-8 text; %XX stands for the byte XX. Written by the program: edit with care.";
constexpr std::string_view kStoreEnd = "# end";

struct StoredValue {
  std::string name;
  std::string text;  // GBK, as written
};

struct StoredKey {
  std::string path;
  std::vector<StoredValue> values;
};

using UserStore = std::vector<StoredKey>;

void AppendEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

void AppendAscii(std::string& out, char c, bool first, bool last) {
  bool escaped = static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
                 std::string_view("%=[]").find(c) != std::string_view::npos ||
                 (c == ' ' && (first || last)) || (c == '#' && first);
  if (escaped) {
    AppendEscape(out, static_cast<unsigned char>(c));
  } else {
    out += c;
  }
}

// A run of double-byte characters: as UTF-8 when it converts back to the very
// same bytes, else character by character, escaping those that do not.
void AppendWide(std::string& out, std::string_view run) {
  std::string utf8 = GbkToUtf8(run);
  if (Utf8ToGbk(utf8) == run) {
    out += utf8;
  } else if (CharSize(run, 0) == run.size()) {
    for (char b : run) AppendEscape(out, static_cast<unsigned char>(b));
  } else {
    for (std::size_t i = 0; i < run.size(); i += CharSize(run, i)) {
      AppendWide(out, run.substr(i, CharSize(run, i)));
    }
  }
}

std::string EncodeField(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsLeadByte(text[i])) {
      AppendAscii(out, text[i], i == 0, i + 1 == text.size());
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsLeadByte(text[end])) end += CharSize(text, end);
    AppendWide(out, text.substr(i, end - i));
    i = end;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The GBK text of a field; nullopt for a broken escape or a control character.
std::optional<std::string> DecodeField(std::string_view field) {
  std::string out;
  std::size_t plain = 0;
  for (std::size_t i = 0; i < field.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(field[i]);
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    if (c != '%') continue;
    int high = i + 2 < field.size() ? HexDigit(field[i + 1]) : -1;
    int low = high >= 0 ? HexDigit(field[i + 2]) : -1;
    if (low < 0) return std::nullopt;
    out += Utf8ToGbk(field.substr(plain, i - plain));
    out += static_cast<char>(high * 16 + low);
    i += 2;
    plain = i + 1;
  }
  out += Utf8ToGbk(field.substr(plain));
  return out;
}

StoredKey* FindKey(UserStore& store, std::string_view path) {
  for (StoredKey& key : store) {
    if (SameName(key.path, path)) return &key;
  }
  return nullptr;
}

// The key's place in the store, creating it when missing.
std::size_t OpenKey(UserStore& store, std::string_view path) {
  if (StoredKey* key = FindKey(store, path)) return static_cast<std::size_t>(key - store.data());
  store.push_back(StoredKey{std::string(path), {}});
  return store.size() - 1;
}

StoredValue* FindValue(StoredKey& key, std::string_view name) {
  for (StoredValue& value : key.values) {
    if (SameName(value.name, name)) return &value;
  }
  return nullptr;
}

// True when the store changed. A value keeps the spelling of its first name,
// as in the registry.
bool SetValue(StoredKey& key, std::string_view name, std::string_view text) {
  if (StoredValue* value = FindValue(key, name)) {
    if (value->text == text) return false;
    value->text = std::string(text);
    return true;
  }
  key.values.push_back(StoredValue{std::string(name), std::string(text)});
  return true;
}

bool EraseValue(StoredKey& key, std::string_view name) {
  StoredValue* value = FindValue(key, name);
  if (value == nullptr) return false;
  key.values.erase(key.values.begin() + (value - key.values.data()));
  return true;
}

bool HasSubKeys(const UserStore& store, std::string_view path) {
  std::string prefix = ToUpperAscii(path) + "\\";
  for (const StoredKey& key : store) {
    if (ToUpperAscii(key.path).starts_with(prefix)) return true;
  }
  return false;
}

constexpr std::size_t kNoKey = static_cast<std::size_t>(-1);

// One line of the body into the store; false when it is not well-formed. A
// damaged key line ends the key before it: what follows belongs to no key we
// know.
bool ParseStoreLine(std::string_view line, UserStore& store, std::size_t& key) {
  if (line.empty() || line[0] == '#') return true;
  if (line[0] == '[') {
    std::optional<std::string> path;
    if (line.back() == ']') path = DecodeField(line.substr(1, line.size() - 2));
    if (!path) {
      key = kNoKey;
      return false;
    }
    key = OpenKey(store, TrimSpaces(*path));
    return true;
  }
  std::size_t eq = line.find('=');
  if (key == kNoKey || eq == std::string_view::npos) return false;
  std::optional<std::string> name = DecodeField(line.substr(0, eq));
  std::optional<std::string> text = DecodeField(line.substr(eq + 1));
  if (!name || !text) return false;
  SetValue(store[key], TrimSpaces(*name), *text);
  return true;
}

// The store as read from its file. A file that is damaged somewhere still
// gives every line that can be read; `whole` says whether all of it could.
struct LoadedStore {
  UserStore store;
  bool present = false;  // something is there under the store's name
  bool whole = true;
};

// Every complete line that reads well counts; CR LF line ends are accepted.
// A line cut off at the end of the file is not trusted: its text may be cut.
LoadedStore ParseStore(std::string_view file) {
  LoadedStore loaded{{}, true, true};
  std::size_t key = kNoKey;
  std::string_view last;
  bool headed = false;
  std::size_t start = 0;
  for (std::size_t end = file.find('\n'); end != std::string_view::npos; end = file.find('\n', start)) {
    std::string_view line = file.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    bool header = start == 0 && line == kStoreHeader;
    start = end + 1;
    last = line;
    headed = headed || header;
    if (header) continue;
    if (!IsValidUtf8(line) || !ParseStoreLine(line, loaded.store, key)) loaded.whole = false;
  }
  bool framed = headed && start == file.size() && last == kStoreEnd;
  loaded.whole = loaded.whole && framed;
  return loaded;
}

std::string FormatStore(const UserStore& store) {
  std::string file = std::string(kStoreHeader) + "\n" + std::string(kStoreNote) + "\n";
  for (const StoredKey& key : store) {
    file += "\n[" + EncodeField(key.path) + "]\n";
    for (const StoredValue& v : key.values) file += EncodeField(v.name) + "=" + EncodeField(v.text) + "\n";
  }
  return file + "\n" + std::string(kStoreEnd) + "\n";
}

std::string DamagedCopyOf(const std::string& path) { return path + ".bad"; }

// Opening the store also clears what killed saves left beside it.
LoadedStore LoadUserStore() {
  std::string path = UserRegistryFile();
  if (path.empty()) return {};
  RemoveStaleTemporaries(path);
  RemoveStaleTemporaries(DamagedCopyOf(path));
  std::optional<std::string> bytes = ReadDiskFileBytes(path, kMaxFileBytes + 1);
  if (bytes && bytes->size() <= kMaxFileBytes) return ParseStore(*bytes);
  struct stat st {};
  bool present = ::lstat(path.c_str(), &st) == 0;
  return LoadedStore{{}, present, !present};
}

// A store that could not be read whole is kept as it was, beside the new one,
// before it is replaced: a second name for the very same file, or a copy
// where the file system has no second names.
bool KeepDamagedStore(const std::string& path) {
  const std::string bad = DamagedCopyOf(path);
  const std::string temp = TemporaryNameFor(bad);
  if (::link(path.c_str(), temp.c_str()) == 0) {
    if (::rename(temp.c_str(), bad.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
  }
  std::optional<std::string> bytes = ReadDiskFileBytes(path, kMaxFileBytes + 1);
  return bytes && ReplaceFileAtomically(bad, *bytes, 0600);
}

// An empty store is no file at all, so removing the settings leaves no trace.
bool SaveUserStore(const LoadedStore& loaded) {
  std::string path = UserRegistryFile();
  if (path.empty()) return false;
  if (loaded.store.empty()) {
    ::unlink(path.c_str());
    ::unlink(DamagedCopyOf(path).c_str());
    ::rmdir(FolderOf(path).c_str());  // only when nothing else is in it
    return true;
  }
  if (loaded.present && !loaded.whole && !KeepDamagedStore(path)) return false;
  return ReplaceFile(path, FormatStore(loaded.store), 0600);
}

std::string ReadUserValue(std::string_view keyPath, std::string_view name) {
  LoadedStore loaded = LoadUserStore();
  StoredKey* key = FindKey(loaded.store, keyPath);
  StoredValue* value = key != nullptr ? FindValue(*key, name) : nullptr;
  return value != nullptr ? ReadBack(value->text) : "";
}

// The registry refuses to delete a key that has sub-keys; so do we.
void DeleteUserKey(std::string_view keyPath) {
  LoadedStore loaded = LoadUserStore();
  StoredKey* key = FindKey(loaded.store, keyPath);
  if (key == nullptr || HasSubKeys(loaded.store, keyPath)) return;
  loaded.store.erase(loaded.store.begin() + (key - loaded.store.data()));
  SaveUserStore(loaded);
}

// ---- The autostart entry ----------------------------------------------------
//
// A desktop entry's Exec value is a command line: an argument with a reserved
// character is put in double quotes, inside which " ` $ \ take a backslash;
// "%" is doubled everywhere (field codes); then, as for every string value, a
// backslash is doubled and line ends are written \n, \r, \t. All of it works
// on UTF-8 bytes, where every mark is ASCII and never part of a character.

constexpr std::string_view kExecReserved = " \t\n\"'\\><~|&;$*?#()`";

bool IsRunValue(std::string_view keyPath, std::string_view name) {
  return SameName(keyPath, kRunKeyPath) && SameName(name, kRunValueName);
}

std::string QuoteExecArgument(std::string_view arg) {
  std::string quoted;
  bool quote = arg.empty() || arg.find_first_of(kExecReserved) != std::string_view::npos;
  if (quote) quoted += '"';
  for (char c : arg) {
    if (quote && std::string_view("\"`$\\").find(c) != std::string_view::npos) quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  if (quote) quoted += '"';
  return quoted;
}

std::string EscapeDesktopString(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

// An unknown escape keeps its backslash: an entry written by hand with "\$"
// inside quotes still means "$".
std::string UnescapeDesktopString(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char next = i + 1 < s.size() ? s[i + 1] : '\0';
    std::size_t known = std::string_view("s\\nrt").find(next);
    if (s[i] != '\\' || next == '\0' || known == std::string_view::npos) {
      out += s[i];
      continue;
    }
    out += " \\\n\r\t"[known];
    ++i;
  }
  return out;
}

// "%%" is a literal "%", undone after the quoting as field codes are.
std::string UndoPercents(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == '%') ++i;
  }
  return out;
}

// The program of a command line that is just one program path (UTF-8);
// nullopt for a broken quote or when arguments follow.
std::optional<std::string> ExecProgram(std::string_view exec) {
  std::string line = UnescapeDesktopString(exec);
  std::string program;
  std::size_t i = 0;
  if (!line.empty() && line[0] == '"') {
    for (i = 1;; ++i) {
      if (i >= line.size()) return std::nullopt;
      if (line[i] == '"') break;
      bool escape = line[i] == '\\' && i + 1 < line.size() &&
                    std::string_view("\"`$\\").find(line[i + 1]) != std::string_view::npos;
      if (escape) ++i;
      program += line[i];
    }
    ++i;
  } else {
    for (; i < line.size() && line[i] != ' '; ++i) program += line[i];
  }
  if (!TrimSpaces(std::string_view(line).substr(i)).empty()) return std::nullopt;
  return UndoPercents(program);
}

std::string AutostartEntry(std::string_view programPath) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=hTonal\n"
         "Exec=" + EscapeDesktopString(QuoteExecArgument(DiskPath(programPath))) + "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

struct AutostartKeys {
  std::optional<std::string> exec;
  bool disabled = false;  // the desktop's way of switching an entry off
};

AutostartKeys ParseAutostartEntry(std::string_view file) {
  AutostartKeys keys;
  bool inEntry = false;
  for (std::string_view line : SplitLines(file)) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    std::size_t eq = line.find('=');
    if (!inEntry || eq == std::string_view::npos) continue;
    std::string_view key = TrimSpaces(line.substr(0, eq));
    std::string_view value = TrimLeadingSpaces(line.substr(eq + 1));
    if (key == "Exec") keys.exec = std::string(value);
    if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false")) {
      keys.disabled = true;
    }
  }
  return keys;
}

std::string ReadAutostartPath() {
  std::string path = AutostartEntryFile();
  std::optional<std::string> bytes;
  if (!path.empty()) bytes = ReadDiskFileBytes(path, kMaxFileBytes);
  if (!bytes) return "";
  AutostartKeys keys = ParseAutostartEntry(*bytes);
  std::optional<std::string> program;
  if (keys.exec && !keys.disabled) program = ExecProgram(*keys.exec);
  return program ? ProgramPath(*program) : "";
}

void WriteAutostartPath(std::string_view programPath) {
  ReplaceFile(AutostartEntryFile(), AutostartEntry(programPath), 0644);
}

void DeleteAutostartEntry() {
  std::string path = AutostartEntryFile();
  if (!path.empty()) ::unlink(path.c_str());
}

}  // namespace

std::string UserRegistryFile() {
  std::string home = ConfigHome();
  return home.empty() ? "" : home + "/hTonal/registry";
}

std::string AutostartEntryFile() {
  std::string home = ConfigHome();
  return home.empty() ? "" : home + "/autostart/hTonal.desktop";
}

std::string ReadRegString(RegistryRoot root, std::string_view keyPath, std::string_view valueName) {
  keyPath = TrimSpaces(keyPath);
  valueName = TrimSpaces(valueName);
  if (root == RegistryRoot::kCurrentUser) return ReadUserValue(keyPath, valueName);
  return IsRunValue(keyPath, valueName) ? ReadBack(ReadAutostartPath()) : "";
}

void WriteRegString(RegistryRoot root, std::string_view keyPath, std::string_view valueName,
                    std::string_view text) {
  if (root == RegistryRoot::kCurrentUser) {
    RegistryBatch batch;
    batch.Write(keyPath, valueName, text);
    batch.Commit();
  } else if (text.empty() || text == "0") {
    DeleteRegValue(root, keyPath, valueName);
  } else if (IsRunValue(TrimSpaces(keyPath), TrimSpaces(valueName))) {
    WriteAutostartPath(CutForWrite(text));
  }
}

void DeleteRegValue(RegistryRoot root, std::string_view keyPath, std::string_view valueName) {
  if (root == RegistryRoot::kCurrentUser) {
    RegistryBatch batch;
    batch.Delete(keyPath, valueName);
    batch.Commit();
  } else if (IsRunValue(TrimSpaces(keyPath), TrimSpaces(valueName))) {
    DeleteAutostartEntry();
  }
}

void RegistryBatch::Write(std::string_view keyPath, std::string_view valueName, std::string_view text) {
  if (text.empty() || text == "0") {
    Delete(keyPath, valueName);
    return;
  }
  changes_.push_back({std::string(TrimSpaces(keyPath)), std::string(TrimSpaces(valueName)),
                      std::string(CutForWrite(text))});
}

void RegistryBatch::Delete(std::string_view keyPath, std::string_view valueName) {
  changes_.push_back({std::string(TrimSpaces(keyPath)), std::string(TrimSpaces(valueName)), std::nullopt});
}

bool RegistryBatch::Commit() {
  LoadedStore loaded = LoadUserStore();
  bool changed = false;
  for (const Change& c : changes_) {
    if (c.text) {
      changed |= SetValue(loaded.store[OpenKey(loaded.store, c.keyPath)], c.valueName, *c.text);
    } else if (StoredKey* key = FindKey(loaded.store, c.keyPath)) {
      changed |= EraseValue(*key, c.valueName);
    }
  }
  changes_.clear();
  return !changed || SaveUserStore(loaded);
}

void DeleteRegKey(RegistryRoot root, std::string_view keyPath) {
  // The machine's keys are not ours to remove.
  if (root == RegistryRoot::kCurrentUser) DeleteUserKey(TrimSpaces(keyPath));
}

}  // namespace htonal

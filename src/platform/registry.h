// The registry the settings store speaks to, kept in the user's configuration
// folder. Texts, key paths and value names are GBK; key paths use "\" between
// their parts ("Software\hTonal"); key and value names compare without regard
// to ASCII case. No operation reports a failure: a value that cannot be read
// reads as "", and a write that fails leaves things as they were.
//
// HKEY_CURRENT_USER is one file, $XDG_CONFIG_HOME/hTonal/registry (default
// $HOME/.config), replaced atomically on every change. A damaged file gives
// every line that can still be read, and is kept as "registry.bad" beside the
// new one when it is replaced. Of HKEY_LOCAL_MACHINE
// only the Run value "hTonal" exists: it is the desktop's autostart entry
// $XDG_CONFIG_HOME/autostart/hTonal.desktop, and its text is the path in the
// entry's Exec line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace htonal {

enum class RegistryRoot { kCurrentUser, kLocalMachine };

inline constexpr std::string_view kRunKeyPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The stored text up to its first zero byte, blanks trimmed; "" for a missing
// key or value and for a text of 1024 bytes or more.
std::string ReadRegString(RegistryRoot root, std::string_view keyPath, std::string_view valueName);
// Stores at most 1023 bytes of text, creating the key; an empty text or "0"
// deletes the value instead.
void WriteRegString(RegistryRoot root, std::string_view keyPath, std::string_view valueName,
                    std::string_view text);
void DeleteRegValue(RegistryRoot root, std::string_view keyPath, std::string_view valueName);
// Deletes a key and its values; a key that has sub-keys stays.
void DeleteRegKey(RegistryRoot root, std::string_view keyPath);

// Changes to the user's keys that reach the store together: the file is
// replaced once, so a process killed while saving leaves all of them or none.
// Each change follows the rules of WriteRegString and DeleteRegValue.
class RegistryBatch {
 public:
  void Write(std::string_view keyPath, std::string_view valueName, std::string_view text);
  void Delete(std::string_view keyPath, std::string_view valueName);
  // Applies the changes in order to the store as it is now; the file is
  // replaced only when something changed. False when that write failed.
  bool Commit();

 private:
  struct Change {
    std::string keyPath;
    std::string valueName;
    std::optional<std::string> text;  // none: the value is deleted
  };
  std::vector<Change> changes_;
};

// On-disk (UTF-8) paths of the two files; "" when there is no configuration
// folder (neither XDG_CONFIG_HOME nor HOME is an absolute path).
std::string UserRegistryFile();
std::string AutostartEntryFile();

}  // namespace htonal

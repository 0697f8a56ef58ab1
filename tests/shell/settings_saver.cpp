// settings_saver: the settings store saved over and over, for
// scripts/kill-settings-save.sh, which kills it at random moments. The store
// is the one under $XDG_CONFIG_HOME; DIR holds the two sets' folders and the
// store's bytes for each set.
//
//   settings_saver prepare DIR   saves each set over the other and keeps the
//                                store's bytes and values then as DIR/a.store,
//                                DIR/a.values, DIR/b.store, DIR/b.values
//   settings_saver loop DIR      prints "ready", then saves the set the store
//                                does not hold, then the other, and so on,
//                                until killed (it ends by itself after 60 s)
//   settings_saver check DIR     prints "a" or "b" when the store holds
//                                exactly one set, byte for byte, its values
//                                read back by the program, and no
//                                temporary or damaged copy is left once the
//                                store was opened again; else "damaged: why"
//                                and exits 1
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/registry.h"
#include "shell/settings.h"
#include "shell/two_settings.h"

namespace {

namespace fs = std::filesystem;
using namespace htonal;

constexpr unsigned kLoopSeconds = 60;

class NoEnvironment : public SettingsEnvironment {
 public:
  int PrimaryScreenWidth() override { return 1920; }
  bool IsConnected() override { return false; }
  void StartUpdateCheck() override {}
};

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

// The two sets with their folders in dir, and the program's paths.
struct Sets {
  explicit Sets(const fs::path& dir) : dir(dir) {
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    std::tie(a, b) = test::TwoSettings(ProgramPath((dir / "a").string()) + "/", ProgramPath((dir / "b").string()) + "/");
    paths = MakeAppPaths(ProgramPath((dir / "htonal").string()), "/tmp");
  }
  fs::path dir;
  Settings a, b;
  AppPaths paths;
};

// The stored values, one a line.
std::string StoredValuesText() {
  std::string text;
  for (const std::string& value : test::StoredSettingsValues()) text += value + "\n";
  return text;
}

// Each set saved over the other, as the loop saves them: the store's bytes
// and values then.
int Prepare(const Sets& sets) {
  SaveSettings(sets.b, sets.paths);
  SaveSettings(sets.a, sets.paths);
  const std::string storeA = FileBytes(UserRegistryFile());
  const std::string valuesA = StoredValuesText();
  SaveSettings(sets.b, sets.paths);
  const std::string storeB = FileBytes(UserRegistryFile());
  const std::string valuesB = StoredValuesText();
  if (storeA.empty() || storeB.empty() || storeA == storeB) {
    std::cerr << "settings_saver: the two sets did not reach the store\n";
    return 1;
  }
  const fs::path& d = sets.dir;
  return WriteBytes(d / "a.store", storeA) && WriteBytes(d / "b.store", storeB) &&
                 WriteBytes(d / "a.values", valuesA) && WriteBytes(d / "b.values", valuesB)
             ? 0
             : 1;
}

[[noreturn]] void Loop(const Sets& sets) {
  ::alarm(kLoopSeconds);  // never outlives a script that stopped killing it
  const bool holdsA = FileBytes(UserRegistryFile()) == FileBytes(sets.dir / "a.store");
  std::cout << "ready" << std::endl;
  for (unsigned i = holdsA ? 1 : 0;; ++i) SaveSettings(i % 2 == 0 ? sets.a : sets.b, sets.paths);
}

// Whatever is beside the store that is neither the store nor what the user
// may keep there: temporaries of killed saves, a damaged copy.
std::vector<std::string> Leftovers() {
  const fs::path store = UserRegistryFile();
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(store.parent_path())) {
    if (entry.path() != store) found.push_back(entry.path().filename().string());
  }
  return found;
}

int Check(const Sets& sets) {
  const std::string bytes = FileBytes(UserRegistryFile());
  const bool isA = bytes == FileBytes(sets.dir / "a.store");
  const bool isB = bytes == FileBytes(sets.dir / "b.store");
  const std::string values = StoredValuesText();
  Settings loaded;
  NoEnvironment environment;
  LoadSettings(loaded, sets.paths, environment);  // opens the store: clears dead saves' temporaries
  std::string why;
  if (!isA && !isB) why = "the store's bytes are neither set's";
  else if (values != FileBytes(sets.dir / (isA ? "a.values" : "b.values"))) why = "the values read back differ";
  for (const std::string& name : Leftovers()) why += (why.empty() ? "left beside the store: " : ", ") + name;
  if (!why.empty()) {
    std::cout << "damaged: " << why << std::endl;
    return 1;
  }
  std::cout << (isA ? "a" : "b") << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode != "prepare" && mode != "loop" && mode != "check") {
    std::cerr << "usage: settings_saver prepare|loop|check DIR (the store under $XDG_CONFIG_HOME)\n";
    return 2;
  }
  if (UserRegistryFile().empty()) {
    std::cerr << "settings_saver: no configuration folder (XDG_CONFIG_HOME)\n";
    return 2;
  }
  const Sets sets{fs::path(argv[2])};
  if (mode == "prepare") return Prepare(sets);
  if (mode == "loop") Loop(sets);
  return Check(sets);
}

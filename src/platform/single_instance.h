// One running instance per user: the lock "hTonal" in the user's runtime
// folder, and a local socket on which the first instance receives the file
// that a second start hands over. The hand-over record is the copy-data
// record of the original design: dwData 1, cbData = the UTF-16 byte length of
// the path + 1, then cbData bytes of the UTF-16 path with its terminating zero.
#pragma once

#include <QLockFile>
#include <QLocalServer>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace htonal {

// The record's bytes on the wire: dwData and cbData as 32-bit little-endian
// numbers, then cbData bytes of data.
std::string EncodeHandOver(std::string_view gbkPath);
// The GBK path of a complete record: the first cbData \ 2 UTF-16 code units.
// nullopt for a record that is not a path hand-over or is malformed.
std::optional<std::string> DecodeHandOver(std::string_view bytes);

class SingleInstance : public QObject {
 public:
  // `name` is "hTonal"; tests use their own.
  explicit SingleInstance(std::string name = "hTonal");
  ~SingleInstance() override;

  // Takes the lock. False when another live process holds it (a lock left by
  // a killed process is taken over).
  bool TryBecomeFirst();
  // First instance: receives hand-overs; `onPath` runs on this thread's event
  // loop with each path (GBK).
  bool Listen(std::function<void(const std::string&)> onPath);
  // Second instance: sends the path to the first one. False when none answers.
  bool HandOver(std::string_view gbkPath, int timeoutMs = 2000);

  std::string LockFilePath() const;
  std::string ServerName() const;

 private:
  void Accept();
  std::string name_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void(const std::string&)> onPath_;
};

}  // namespace htonal

// One running instance per user: the lock "hTonal" and a local socket on which
// the first instance receives the file that a second start hands over, both in
// a private folder of the user (the runtime folder, else a 0700 folder of ours
// under the temporary folder). The hand-over record is the copy-data record of
// the original design: dwData 1, cbData = the UTF-16 byte length of the path
// + 1, then cbData bytes of the UTF-16 path with its terminating zero.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLocalServer;

namespace htonal {

// The record's bytes on the wire: dwData and cbData as 32-bit little-endian
// numbers, then cbData bytes of data.
std::string EncodeHandOver(std::string_view gbkPath);
// The GBK path of a complete record: the first cbData \ 2 UTF-16 code units,
// a character that GBK lacks as its four-byte sequence (as every path is).
// nullopt for a record that is not a path hand-over or is malformed.
std::optional<std::string> DecodeHandOver(std::string_view bytes);

enum class LockResult {
  kTaken,        // we are the first instance
  kHeld,         // a live process holds the lock
  kUnavailable,  // no folder could hold the lock (Problem() says why)
};

class SingleInstance : public QObject {
 public:
  // `name` is "hTonal"; tests use their own.
  explicit SingleInstance(std::string name = "hTonal");
  ~SingleInstance() override;

  // Takes the lock in the runtime folder, or in our own folder when the
  // runtime folder is unusable. A lock that no live process holds (its owner
  // was killed, or the file is empty or garbage after a power cut) is removed
  // and taken over.
  LockResult TakeLock();
  // First instance: receives hand-overs from now on, on a thread of its own,
  // so a second start is answered even while the window is being built. A
  // socket left by a dead instance is replaced. False (Problem() says why)
  // when nothing can be received.
  bool Listen();
  // Delivers, on this object's thread and in order of arrival, the paths
  // (GBK) received so far and every later one.
  void DeliverTo(std::function<void(const std::string&)> onPath);
  // Second instance: sends the path to the first one and waits for its
  // answer, retrying while the lock's holder lives, at most `patience`.
  bool HandOver(std::string_view gbkPath, std::chrono::milliseconds patience = std::chrono::seconds(5));
  // True while a live process holds the lock (after TakeLock).
  bool LockHolderLives() const;

  // Valid after TakeLock: on-disk paths.
  const std::string& Folder() const { return folder_; }
  std::string LockFilePath() const;
  std::string SocketPath() const;
  // What went wrong, one line of UTF-8; "" when nothing did.
  const std::string& Problem() const { return problem_; }

 private:
  LockResult LockIn(const std::string& folder);
  QString StartServer();
  void Accept();
  void Receive(const std::string& path);
  void StopListening();

  std::string name_;
  std::string folder_;
  std::string problem_;
  std::unique_ptr<QLockFile> lock_;
  // The listening side lives on its own thread.
  std::unique_ptr<QThread> thread_;
  std::unique_ptr<QObject> worker_;
  QLocalServer* server_ = nullptr;  // owned by worker_
  std::function<void(const std::string&)> onPath_;
  std::vector<std::string> pending_;
};

}  // namespace htonal

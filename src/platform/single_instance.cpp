#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/codepage.h"
#include "platform/private_folder.h"

namespace htonal {
namespace {

constexpr uint32_t kPathHandOver = 1;
constexpr uint32_t kMaxRecordBytes = 1 << 20;  // far beyond any path; a bound against garbage
constexpr std::size_t kHeaderBytes = 8;
// A client that sends nothing is dropped after this long.
constexpr int kClientLimitMs = 10000;
// How often, and how far apart, a lock that no one explains is looked at.
constexpr int kLockAttempts = 5;
constexpr auto kLockRecheck = std::chrono::milliseconds(100);

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t GetU32(std::string_view in, std::size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + i]);
  return v;
}

// The length of a complete record at the start of `bytes`, 0 while incomplete.
std::size_t RecordLength(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes) return 0;
  uint32_t cbData = GetU32(bytes, 4);
  if (cbData > kMaxRecordBytes) return bytes.size();  // garbage: taken whole and refused
  std::size_t total = kHeaderBytes + cbData;
  return bytes.size() >= total ? total : 0;
}

}  // namespace

std::string EncodeHandOver(std::string_view gbkPath) {
  std::u16string utf16 = GbkToUtf16(gbkPath);
  utf16.push_back(u'\0');
  uint32_t cbData = static_cast<uint32_t>((utf16.size() - 1) * 2 + 1);
  std::string out;
  PutU32(out, kPathHandOver);
  PutU32(out, cbData);
  for (std::size_t i = 0; out.size() < kHeaderBytes + cbData; ++i) {
    out += static_cast<char>(utf16[i / 2] >> (8 * (i % 2)) & 0xFF);
  }
  return out;
}

std::optional<std::string> DecodeHandOver(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes) return std::nullopt;
  uint32_t dwData = GetU32(bytes, 0);
  uint32_t cbData = GetU32(bytes, 4);
  if (dwData != kPathHandOver || cbData > kMaxRecordBytes || bytes.size() < kHeaderBytes + cbData) {
    return std::nullopt;
  }
  std::string_view data = bytes.substr(kHeaderBytes, cbData / 2 * 2);
  std::u16string units(data.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(data[2 * i]) |
                                     (static_cast<unsigned char>(data[2 * i + 1]) << 8));
  }
  // A path ends at its terminating zero, wherever the sender put it.
  units = units.substr(0, units.find(u'\0'));
  return Utf16PathToGbk(units);
}

namespace {

enum class Holder { kLive, kRemoved, kGone, kUnknown };

// A QLockFile holds an flock on its file for as long as it owns the lock, so
// a lock file that we can flock has no live owner: we remove it, making sure
// it is still the file at that name (another start may have just replaced it).
Holder RemoveUnlessHeld(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Holder::kGone : Holder::kUnknown;
  Holder holder = Holder::kUnknown;
  struct stat opened {}, named {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    holder = errno == EWOULDBLOCK ? Holder::kLive : Holder::kUnknown;
  } else if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
             opened.st_dev != named.st_dev) {
    holder = Holder::kGone;
  } else {
    holder = ::unlink(path.c_str()) == 0 ? Holder::kRemoved : Holder::kUnknown;
  }
  int saved = errno;  // the reason of a failure, for the message
  ::close(fd);
  errno = saved;
  return holder;
}

bool HoldsFlock(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

QString Native(const std::string& diskPath) { return QFile::decodeName(QByteArray::fromStdString(diskPath)); }

std::chrono::milliseconds Remaining(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

// One record out, one acknowledgement back, before the deadline.
bool Exchange(QLocalSocket& socket, const std::string& record, std::chrono::steady_clock::time_point deadline) {
  socket.write(record.data(), static_cast<qint64>(record.size()));
  if (!socket.waitForBytesWritten(static_cast<int>(Remaining(deadline).count()))) return false;
  // Sent synchronously, as a window message is: wait for the receiver.
  return socket.waitForReadyRead(static_cast<int>(Remaining(deadline).count())) && socket.read(1) == "\x01";
}

}  // namespace

SingleInstance::SingleInstance(std::string name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() { StopListening(); }

std::string SingleInstance::LockFilePath() const {
  return folder_ + "/" + name_ + "-" + std::to_string(::geteuid()) + ".lock";
}

std::string SingleInstance::SocketPath() const { return folder_ + "/" + name_ + "-" + std::to_string(::geteuid()); }

LockResult SingleInstance::TakeLock() {
  // Every start walks the same folders in the same order, so the first one
  // that can hold a lock is where all of them meet. Our own folder is made
  // only when the runtime folder will not do.
  for (auto folderOf : {UserRuntimeFolder, OwnTempFolder}) {
    const std::string folder = folderOf();
    if (folder.empty()) continue;
    LockResult result = LockIn(folder);
    if (result != LockResult::kUnavailable) {
      problem_.clear();  // a folder tried before is no longer a problem
      return result;
    }
  }
  folder_.clear();
  if (problem_.empty()) problem_ = "no private folder can hold the single-instance lock";
  return LockResult::kUnavailable;
}

LockResult SingleInstance::LockIn(const std::string& folder) {
  folder_ = folder;
  const std::string path = LockFilePath();
  lock_ = std::make_unique<QLockFile>(Native(path));
  // A lock whose owner process is gone is stale at once.
  lock_->setStaleLockTime(0);
  std::string reason = "it is held by no live process, yet cannot be removed";
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    if (lock_->tryLock(0)) return LockResult::kTaken;
    if (lock_->error() != QLockFile::LockFailedError) {
      reason = lock_->error() == QLockFile::PermissionError ? "no permission to create it" : "it cannot be created";
      break;
    }
    // Qt keeps for ever a lock whose text it cannot read (empty after a power
    // cut, garbage) or that names another host; the owner is whoever holds
    // the file's flock. An unreadable lock belongs to no owner yet: a
    // starting owner writes its text at once, and another start judging the
    // same file holds it only for a moment. So it is looked at again.
    qint64 pid = 0;
    QString host, app;
    const bool readable = lock_->getLockInfo(&pid, &host, &app);
    const bool lastAttempt = attempt + 1 == kLockAttempts;
    if (!readable && attempt == 0) {
      std::this_thread::sleep_for(kLockRecheck);
      continue;
    }
    Holder holder = RemoveUnlessHeld(path);
    if (holder == Holder::kLive && (readable || lastAttempt)) {
      lock_.reset();
      return LockResult::kHeld;
    }
    if (holder == Holder::kLive) std::this_thread::sleep_for(kLockRecheck);
    if (holder == Holder::kUnknown) {
      reason = std::strerror(errno);
      break;
    }
  }
  problem_ = "cannot take the lock " + path + ": " + reason;
  lock_.reset();
  return LockResult::kUnavailable;
}

bool SingleInstance::LockHolderLives() const { return !folder_.empty() && HoldsFlock(LockFilePath()); }

bool SingleInstance::Listen() {
  thread_ = std::make_unique<QThread>();
  worker_ = std::make_unique<QObject>();
  worker_->moveToThread(thread_.get());
  thread_->start();
  QString error;
  QMetaObject::invokeMethod(worker_.get(), [this, &error] { error = StartServer(); }, Qt::BlockingQueuedConnection);
  if (error.isEmpty()) return true;
  problem_ = "cannot receive files from later starts: " + error.toStdString();
  StopListening();
  return false;
}

// On the listening thread.
QString SingleInstance::StartServer() {
  server_ = new QLocalServer(worker_.get());
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  const QString path = Native(SocketPath());
  if (!server_->listen(path)) {
    // We hold the lock, so a socket left there belongs to a dead instance.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
      QString reason = server_->errorString().isEmpty() ? QString("failed") : server_->errorString();
      return "listening at " + path + ": " + reason;
    }
  }
  QObject::connect(server_, &QLocalServer::newConnection, server_, [this] { Accept(); });
  return {};
}

void SingleInstance::StopListening() {
  if (!thread_) return;
  QMetaObject::invokeMethod(
      worker_.get(),
      [this] {
        delete server_;  // closes it and removes its socket file
        server_ = nullptr;
      },
      Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
  worker_.reset();
  thread_.reset();
}

// On the listening thread: the record is acknowledged as soon as it is whole,
// and its path goes to the user-interface thread in order of arrival.
void SingleInstance::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto buffer = std::make_shared<std::string>();
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kClientLimitMs, socket, [socket] { socket->abort(); });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
      QByteArray chunk = socket->readAll();
      buffer->append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
      if (buffer->size() > kHeaderBytes + kMaxRecordBytes) {
        socket->abort();
        return;
      }
      std::size_t length = RecordLength(*buffer);
      if (length == 0) return;
      std::optional<std::string> path = DecodeHandOver(std::string_view(*buffer).substr(0, length));
      buffer->erase(0, length);
      if (path) QMetaObject::invokeMethod(this, [this, p = *path] { Receive(p); }, Qt::QueuedConnection);
      socket->write("\x01", 1);  // acknowledged; the sender may end
      socket->flush();
    });
  }
}

void SingleInstance::Receive(const std::string& path) {
  if (onPath_) {
    onPath_(path);
  } else {
    pending_.push_back(path);
  }
}

void SingleInstance::DeliverTo(std::function<void(const std::string&)> onPath) {
  // Paths that arrive while the waiting ones are delivered queue behind them.
  while (!pending_.empty()) {
    std::string path = std::move(pending_.front());
    pending_.erase(pending_.begin());
    onPath(path);
  }
  onPath_ = std::move(onPath);
}

bool SingleInstance::HandOver(std::string_view gbkPath, std::chrono::milliseconds patience) {
  if (folder_.empty()) return false;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  const std::string record = EncodeHandOver(gbkPath);
  // The first instance listens right after it takes the lock; until then,
  // and while it lives, we try again.
  for (;;) {
    QLocalSocket socket;
    socket.connectToServer(Native(SocketPath()));
    if (socket.waitForConnected(static_cast<int>(Remaining(deadline).count())) &&
        Exchange(socket, record, deadline)) {
      socket.disconnectFromServer();
      return true;
    }
    if (Remaining(deadline).count() == 0 || !LockHolderLives()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace htonal

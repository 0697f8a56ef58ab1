#include "platform/single_instance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalSocket>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/codepage.h"

namespace htonal {
namespace {

constexpr uint32_t kPathHandOver = 1;
constexpr uint32_t kMaxRecordBytes = 1 << 20;  // far beyond any path; a bound against garbage
constexpr std::size_t kHeaderBytes = 8;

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
  return Utf16ToGbk(units);
}

SingleInstance::SingleInstance(std::string name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

std::string SingleInstance::LockFilePath() const {
  // The user's runtime folder, asked of the environment directly: Qt's own
  // lookup prints a warning when it is missing.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  QString folder = runtime != nullptr && QDir(runtime).exists() ? QString::fromLocal8Bit(runtime) : QDir::tempPath();
  return (folder + "/" + QString::fromStdString(name_) + "-" + QString::number(::getuid()) + ".lock")
      .toStdString();
}

std::string SingleInstance::ServerName() const { return name_ + "-" + std::to_string(::getuid()); }

bool SingleInstance::TryBecomeFirst() {
  lock_ = std::make_unique<QLockFile>(QString::fromStdString(LockFilePath()));
  // A lock whose owner process is gone is stale at once.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) return true;
  lock_.reset();
  return false;
}

bool SingleInstance::Listen(std::function<void(const std::string&)> onPath) {
  onPath_ = std::move(onPath);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QString name = QString::fromStdString(ServerName());
  // We hold the lock, so a socket left behind belongs to a dead instance.
  QLocalServer::removeServer(name);
  if (!server_->listen(name)) return false;
  QObject::connect(server_.get(), &QLocalServer::newConnection, this, [this] { Accept(); });
  return true;
}

void SingleInstance::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto buffer = std::make_shared<std::string>();
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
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
      socket->write("\x01", 1);  // acknowledged; the sender may end
      socket->flush();
      if (path && onPath_) onPath_(*path);
    });
  }
}

bool SingleInstance::HandOver(std::string_view gbkPath, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  QLocalSocket socket;
  // The first instance may hold the lock a moment before it listens.
  for (;;) {
    socket.connectToServer(QString::fromStdString(ServerName()));
    if (socket.waitForConnected(200)) break;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::string record = EncodeHandOver(gbkPath);
  socket.write(record.data(), static_cast<qint64>(record.size()));
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // Sent synchronously, as a window message is: wait for the receiver.
  bool acknowledged = socket.waitForReadyRead(timeoutMs) && socket.read(1) == "\x01";
  socket.disconnectFromServer();
  return acknowledged;
}

}  // namespace htonal

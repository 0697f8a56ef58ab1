// The lyric space's FTP operations over libcurl, shaped as the session layer
// of the original design: open (agent name, connect time-out), connect with
// the shared account, change folder, find first/next with "*" and "?" matched
// here, open a file for reading (read in 1024-byte chunks) or for writing,
// close in the order file/find, connection, internet. One session is one
// login (one curl handle, one control connection reused by every step) and
// lives for one operation on one thread.
// Names are GBK bytes, sent as they are. Every transfer is binary, so the
// bytes stored are the bytes read back.
// No step waits for ever: a server that stops answering (after the connect,
// mid-listing, mid-transfer) ends the step, as a failure, once it has been
// silent for the endpoint's time-out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace htonal {

struct FtpEndpoint {
  std::string host;
  int port = 21;
  std::string user;
  std::string password;
  bool passive = false;       // active mode unless asked
  int32_t timeoutMs = 30000;  // connect time-out; also bounds every later wait (<= 0: 30000)
  std::string agent = "Microsoft Internet Explorer";
};

struct FtpFindData {
  std::string name;  // GBK bytes as the server lists them
  int64_t size = 0;  // bytes; 0 for a folder
  bool folder = false;
};

class FtpSession {
 public:
  // Opens the internet handle and connects (logs in). nullptr when either fails.
  static std::unique_ptr<FtpSession> Open(const FtpEndpoint& endpoint);
  ~FtpSession();  // closes what is open: file or find, connection, internet
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  // One change-directory request relative to the current folder ("/user/"
  // from the root). On failure the session stays in the folder it was in.
  bool ChangeFolder(std::string_view folder);

  // The first entry of the current folder whose name matches the pattern
  // ("*" any run, "?" one byte; other bytes themselves; "" is "*"). The
  // find stays open for FindNext until CloseFind or the next find.
  std::optional<FtpFindData> FindFirst(std::string_view pattern);
  std::optional<FtpFindData> FindNext();
  void CloseFind();

  // Opens a file of the current folder for reading (the whole file is
  // fetched here); false when it cannot be read. ReadChunk then hands out at
  // most 1024 bytes a call, "" at the end.
  bool OpenRead(std::string_view name);
  std::string ReadChunk();
  // Creates or replaces a file of the current folder: the server has
  // accepted the upload when this returns true (a folder without write
  // permission gives false). WriteAll sends the text and ends the upload
  // (true when the server confirmed it all); call it right away. CloseFile
  // without WriteAll abandons the upload (the connection is dropped).
  // While a write is open, no other step runs on the session.
  bool OpenWrite(std::string_view name);
  bool WriteAll(std::string_view bytes);
  void CloseFile();

  // The whole file read (OpenRead, ReadChunk until the end, CloseFile).
  std::optional<std::string> ReadFile(std::string_view name);
  // The text cut to capacity - 1 bytes written whole (OpenWrite, WriteAll,
  // CloseFile); false when it could not be opened or did not arrive whole.
  bool WriteFile(std::string_view name, std::string_view text, std::size_t capacity);

  // A name that cannot name a file of the folder ("", "/" or a control byte
  // in it) fails every file step without a request.

 private:
  struct Impl;
  explicit FtpSession(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// True when a network interface other than loopback is up and running.
bool NonLoopbackInterfaceUp();

// One TCP request: connects to host:port within timeoutMs, sends the bytes,
// receives one block of at most maxBytes (waiting at most timeoutMs for it;
// "" when nothing came), closes. nullopt when the connection or the send fails.
std::optional<std::string> TcpRequestOnce(const std::string& host, int port, std::string_view request,
                                          int32_t timeoutMs, std::size_t maxBytes);

}  // namespace htonal

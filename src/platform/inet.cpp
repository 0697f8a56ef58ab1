// FtpSession over libcurl's multi interface: one easy handle in one multi
// handle, whose connection cache keeps the single control connection (and
// login) between the steps. Each step is one transfer that this file drives
// itself, so that a step can stop half-way (an upload accepted by the server,
// waiting for its bytes) and so that a silent server is noticed here.
#include "platform/inet.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/ftp_text.h"

namespace htonal {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunkBytes = 1024;
constexpr int32_t kDefaultTimeoutMs = 30000;
// Bounds on what one step keeps in memory: the callers' files are small;
// the largest are the program file of an update and a folder's listing.
constexpr std::size_t kMaxDownloadBytes = 64u << 20;
constexpr std::size_t kMaxListingBytes = 16u << 20;
constexpr int kPollMs = 50;
// A step whose server has been silent this much longer than the time-out is
// ended here, whatever curl's own (whole-second) time-outs are doing.
constexpr int kSilenceMarginMs = 500;

// curl's global state, and OpenSSL's under it, is set up once on the main
// thread before main() runs. Set up by the first session, it ran on a
// lyric-space worker and raced the process's exit, whose handlers tear
// OpenSSL down while the worker was still setting it up.
const bool kCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

enum class Step { kProbe, kList, kListMlsd, kDownload, kUpload };

}  // namespace

struct FtpSession::Impl {
  FtpEndpoint endpoint;
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  bool attached = false;  // the easy handle has a transfer in the multi
  std::string folder;     // "" (login folder), "user/", "/user/" (from the root)
  bool mlsdRefused = false;

  // The running step.
  std::string sink;
  std::size_t sinkLimit = 0;
  Clock::time_point lastActivity;

  // Find.
  std::vector<FtpFindData> found;
  std::size_t nextFound = 0;

  // Read: the whole file, handed out in chunks.
  bool readOpen = false;
  std::string readBytes;
  std::size_t readOffset = 0;

  // Write: an upload the server accepted, paused at its first byte.
  bool writeOpen = false;
  bool uploadAsked = false;
  bool uploadSupplied = false;
  std::string_view uploadBytes;
  std::size_t uploadOffset = 0;

  ~Impl() {
    if (attached) curl_multi_remove_handle(multi, easy);
    if (multi) curl_multi_cleanup(multi);  // closes the connection (QUIT)
    if (easy) curl_easy_cleanup(easy);
  }

  int32_t TimeoutMs() const { return endpoint.timeoutMs > 0 ? endpoint.timeoutMs : kDefaultTimeoutMs; }

  bool Init() {
    multi = curl_multi_init();
    easy = curl_easy_init();
    if (!multi || !easy) return false;
    const long timeoutMs = TimeoutMs();
    const long timeoutSeconds = (timeoutMs + 999) / 1000;
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, endpoint.agent.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXY, "");  // direct, whatever the environment says
    curl_easy_setopt(easy, CURLOPT_USERNAME, endpoint.user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, endpoint.password.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timeoutSeconds);
    if (!endpoint.passive) curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
    // One "CWD folder" per folder change; the command then names the file.
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Impl::OnUploadRead);
    curl_easy_setopt(easy, CURLOPT_READDATA, this);
    // The debug stream shows every reply line and data block: the server's signs of life.
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Impl::OnDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    return true;
  }

  std::string Url(std::string_view inFolder, std::string_view name) const {
    const bool ipv6 = endpoint.host.find(':') != std::string::npos && endpoint.host.front() != '[';
    return "ftp://" + (ipv6 ? "[" + endpoint.host + "]" : endpoint.host) + ":" + std::to_string(endpoint.port) +
           "/" + ftp::FolderUrlPath(inFolder) + ftp::EscapeUrlBytes(name, false);
  }

  void Prepare(Step step, const std::string& url, std::size_t limit) {
    sink.clear();
    sinkLimit = limit;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_UPLOAD, step == Step::kUpload ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_NOBODY, step == Step::kProbe ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, step == Step::kListMlsd ? "MLSD" : nullptr);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
  }

  // Starts the prepared transfer and drives it to its end.
  CURLcode Run() {
    Attach();
    return Drive(false).value_or(CURLE_OK);
  }

  void Attach() {
    curl_multi_add_handle(multi, easy);
    attached = true;
  }

  // Stops a transfer that is still running; curl drops its connection.
  void Abandon() {
    if (!attached) return;
    curl_multi_remove_handle(multi, easy);
    attached = false;
  }

  // Drives the attached transfer until it ends (its result), or, with
  // untilUploadAsked, until the upload asks for its first bytes (nullopt).
  std::optional<CURLcode> Drive(bool untilUploadAsked) {
    const auto silenceLimit = std::chrono::milliseconds(TimeoutMs() + kSilenceMarginMs);
    lastActivity = Clock::now();
    for (;;) {
      int running = 0;
      if (curl_multi_perform(multi, &running) != CURLM_OK) {
        Abandon();
        return CURLE_FAILED_INIT;
      }
      if (std::optional<CURLcode> result = TakeResult()) return result;
      if (untilUploadAsked && uploadAsked) return std::nullopt;
      if (Clock::now() - lastActivity > silenceLimit) {
        Abandon();
        return CURLE_OPERATION_TIMEDOUT;
      }
      curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
  }

  std::optional<CURLcode> TakeResult() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
        CURLcode result = message->data.result;
        curl_multi_remove_handle(multi, easy);
        attached = false;
        return result;
      }
    }
    return std::nullopt;
  }

  std::optional<std::vector<FtpFindData>> ListFolder() {
    const std::string url = Url(folder, "");
    if (!mlsdRefused) {
      Prepare(Step::kListMlsd, url, kMaxListingBytes);
      CURLcode result = Run();
      if (result == CURLE_OK) return ftp::ParseListing(sink, true);
      // A command the server refuses ends as "could not retrieve"; anything
      // else (no folder, time-out, lost connection) is the listing's failure.
      if (result != CURLE_FTP_COULDNT_RETR_FILE) return std::nullopt;
      mlsdRefused = true;
    }
    Prepare(Step::kList, url, kMaxListingBytes);
    if (Run() != CURLE_OK) return std::nullopt;
    return ftp::ParseListing(sink, false);
  }

  static size_t OnData(char* data, size_t size, size_t count, void* self) {
    auto* impl = static_cast<Impl*>(self);
    const std::size_t bytes = size * count;
    if (impl->sink.size() + bytes > impl->sinkLimit) return 0;  // ends the step as a write error
    impl->sink.append(data, bytes);
    return bytes;
  }

  static size_t OnUploadRead(char* buffer, size_t size, size_t count, void* self) {
    auto* impl = static_cast<Impl*>(self);
    if (!impl->uploadSupplied) {
      impl->uploadAsked = true;
      return CURL_READFUNC_PAUSE;
    }
    const std::size_t bytes = std::min(size * count, impl->uploadBytes.size() - impl->uploadOffset);
    std::memcpy(buffer, impl->uploadBytes.data() + impl->uploadOffset, bytes);
    impl->uploadOffset += bytes;
    return bytes;
  }

  static int OnDebug(CURL*, curl_infotype type, char*, size_t, void* self) {
    if (type == CURLINFO_HEADER_IN || type == CURLINFO_HEADER_OUT || type == CURLINFO_DATA_IN ||
        type == CURLINFO_DATA_OUT) {
      static_cast<Impl*>(self)->lastActivity = Clock::now();
    }
    return 0;
  }
};

FtpSession::FtpSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FtpSession::~FtpSession() {
  CloseFind();
  CloseFile();
}

std::unique_ptr<FtpSession> FtpSession::Open(const FtpEndpoint& endpoint) {
  if (!kCurlReady) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->endpoint = endpoint;
  if (!impl->Init()) return nullptr;
  // Logs in and learns the login folder: no listing, no transfer.
  impl->Prepare(Step::kProbe, impl->Url("", ""), 0);
  if (impl->Run() != CURLE_OK) return nullptr;
  return std::unique_ptr<FtpSession>(new FtpSession(std::move(impl)));
}

bool FtpSession::ChangeFolder(std::string_view folder) {
  if (impl_->writeOpen) return false;
  std::optional<std::string> next = ftp::JoinFolder(impl_->folder, folder);
  if (!next) return false;
  impl_->Prepare(Step::kProbe, impl_->Url(*next, ""), 0);
  if (impl_->Run() != CURLE_OK) return false;
  impl_->folder = std::move(*next);
  return true;
}

std::optional<FtpFindData> FtpSession::FindFirst(std::string_view pattern) {
  CloseFind();
  if (impl_->writeOpen) return std::nullopt;
  std::optional<std::vector<FtpFindData>> entries = impl_->ListFolder();
  if (!entries) return std::nullopt;
  const std::string_view wanted = pattern.empty() ? std::string_view("*") : pattern;
  for (FtpFindData& entry : *entries) {
    if (ftp::MatchesPattern(wanted, entry.name)) impl_->found.push_back(std::move(entry));
  }
  return FindNext();
}

std::optional<FtpFindData> FtpSession::FindNext() {
  if (impl_->nextFound >= impl_->found.size()) return std::nullopt;
  return impl_->found[impl_->nextFound++];
}

void FtpSession::CloseFind() {
  impl_->found.clear();
  impl_->nextFound = 0;
}

bool FtpSession::OpenRead(std::string_view name) {
  CloseFile();
  if (!ftp::IsPlainName(name)) return false;
  impl_->Prepare(Step::kDownload, impl_->Url(impl_->folder, name), kMaxDownloadBytes);
  if (impl_->Run() != CURLE_OK) return false;
  impl_->readBytes = std::move(impl_->sink);
  impl_->readOffset = 0;
  impl_->readOpen = true;
  return true;
}

std::string FtpSession::ReadChunk() {
  if (!impl_->readOpen) return {};
  const std::size_t bytes = std::min(kChunkBytes, impl_->readBytes.size() - impl_->readOffset);
  std::string chunk = impl_->readBytes.substr(impl_->readOffset, bytes);
  impl_->readOffset += bytes;
  return chunk;
}

bool FtpSession::OpenWrite(std::string_view name) {
  CloseFile();
  if (!ftp::IsPlainName(name)) return false;
  impl_->uploadAsked = false;
  impl_->uploadSupplied = false;
  impl_->uploadBytes = {};
  impl_->uploadOffset = 0;
  impl_->Prepare(Step::kUpload, impl_->Url(impl_->folder, name), 0);
  impl_->Attach();
  // The upload asks for bytes only once the server has accepted it.
  if (impl_->Drive(true).has_value()) return false;
  impl_->writeOpen = true;
  return true;
}

bool FtpSession::WriteAll(std::string_view bytes) {
  if (!impl_->writeOpen) return false;
  impl_->writeOpen = false;
  impl_->uploadBytes = bytes;
  impl_->uploadSupplied = true;
  curl_easy_pause(impl_->easy, CURLPAUSE_CONT);
  const bool done = impl_->Drive(false).value_or(CURLE_OK) == CURLE_OK;
  const bool whole = impl_->uploadOffset == bytes.size();
  impl_->uploadBytes = {};
  return done && whole;
}

void FtpSession::CloseFile() {
  impl_->readOpen = false;
  impl_->readBytes.clear();
  impl_->readOffset = 0;
  if (impl_->writeOpen) {
    impl_->writeOpen = false;
    impl_->Abandon();
  }
}

std::optional<std::string> FtpSession::ReadFile(std::string_view name) {
  if (!OpenRead(name)) return std::nullopt;
  std::string text;
  for (std::string chunk = ReadChunk(); !chunk.empty(); chunk = ReadChunk()) text += chunk;
  CloseFile();
  return text;
}

bool FtpSession::WriteFile(std::string_view name, std::string_view text, std::size_t capacity) {
  const std::string_view cut = text.substr(0, capacity > 0 ? capacity - 1 : 0);
  if (!OpenWrite(name)) return false;
  const bool written = WriteAll(cut);
  CloseFile();
  return written;
}

}  // namespace htonal

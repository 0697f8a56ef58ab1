// curl's global set-up (and OpenSSL's under it) happens once, on the main
// thread, before main() runs. Done lazily by the first session, it ran on a
// lyric-space worker and raced the process's exit, whose handlers tear
// OpenSSL down: the worker crashed inside OpenSSL at exit. This binary puts
// its own curl_global_init in front of libcurl's to see who calls it.
#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/inet.h"

namespace {

std::atomic<int> gInitCalls{0};
std::thread::id gInitThread;

}  // namespace

extern "C" CURLcode curl_global_init(long flags) {
  ++gInitCalls;
  gInitThread = std::this_thread::get_id();
  auto real = reinterpret_cast<CURLcode (*)(long)>(dlsym(RTLD_NEXT, "curl_global_init"));
  return real != nullptr ? real(flags) : CURLE_FAILED_INIT;
}

namespace htonal {
namespace {

TEST(InternetStart, CurlIsSetUpOnTheMainThreadBeforeAnyWorkerOpensASession) {
  FtpEndpoint nowhere;
  nowhere.host = "127.0.0.1";
  nowhere.port = 1;  // refused at once
  nowhere.timeoutMs = 1000;
  std::thread worker([&] { EXPECT_EQ(FtpSession::Open(nowhere), nullptr); });
  worker.join();
  EXPECT_EQ(gInitCalls, 1);
  EXPECT_EQ(gInitThread, std::this_thread::get_id()) << "set up on a worker";
}

}  // namespace
}  // namespace htonal

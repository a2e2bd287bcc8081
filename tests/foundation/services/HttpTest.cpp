// SPDX-License-Identifier: GPL-3.0-or-later
// Web reads against a server on 127.0.0.1 that each test starts and stops.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "TestSupport.h"
#include "foundation/services/Files.h"

namespace Mavix::Utils::Files {
namespace {

using Mavix::Testing::CScopedEnvironment;

constexpr uint64_t kUntouched = 0xDEADBEEF;
constexpr uint32_t kStatusUntouched = 777;

// What the server saw of the last request.
struct SSeenRequest {
  std::string szMethod;
  std::string szBody;
  std::string szContentLength;
  std::string szContentType;
};

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _server.Get("/hello",
                [this](const httplib::Request& a_rRequest, httplib::Response& a_rResponse) {
                  Remember(a_rRequest);
                  a_rResponse.set_content("hello body", "text/plain");
                });
    _server.Post("/form",
                 [this](const httplib::Request& a_rRequest, httplib::Response& a_rResponse) {
                   Remember(a_rRequest);
                   a_rResponse.set_content("posted", "text/plain");
                 });
    _server.Get("/missing", [](const httplib::Request&, httplib::Response& a_rResponse) {
      a_rResponse.status = 404;
      a_rResponse.set_content("not here", "text/plain");
    });
    _server.Get("/empty", [](const httplib::Request&, httplib::Response& a_rResponse) {
      a_rResponse.status = 204;
    });
    _server.Get("/to-file", [](const httplib::Request&, httplib::Response& a_rResponse) {
      a_rResponse.set_redirect("file:///etc/hostname");
    });
    _server.Get("/to-hello", [](const httplib::Request&, httplib::Response& a_rResponse) {
      a_rResponse.set_redirect("/hello");
    });
    // Listening starts in bind_to_any_port: connections wait in the backlog
    // until the thread accepts them.
    _nPort = _server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(_nPort, 0);
    _thread = std::thread([this] { _server.listen_after_bind(); });
  }

  void TearDown() override {
    _server.stop();
    if (_thread.joinable()) _thread.join();
  }

  void Remember(const httplib::Request& a_rRequest) {
    const std::lock_guard<std::mutex> lock(_mutex);
    _seen = {a_rRequest.method, a_rRequest.body, a_rRequest.get_header_value("Content-Length"),
             a_rRequest.get_header_value("Content-Type")};
  }

  SSeenRequest Seen() {
    const std::lock_guard<std::mutex> lock(_mutex);
    return _seen;
  }

  StrA Url(const char* a_szPath) const {
    return "http://127.0.0.1:" + std::to_string(_nPort) + a_szPath;
  }

  // Proxies from the environment must not carry the requests away.
  CScopedEnvironment _noProxy{"no_proxy", "127.0.0.1"};
  httplib::Server _server;
  std::thread _thread;
  int _nPort = 0;
  std::mutex _mutex;
  SSeenRequest _seen;
};

std::string _Text(const uint8_t* a_pData, uint64_t a_cbSize) {
  return std::string(reinterpret_cast<const char*>(a_pData), a_cbSize);
}

TEST_F(HttpTest, GetReturnsTheBodyAndStatus) {
  uint64_t cbSize = kUntouched;
  AUX aux;
  aux.nHttpStatus = kStatusUntouched;
  const std::unique_ptr<uint8_t[]> pData(Read(Url("/hello"), &cbSize, &aux));
  ASSERT_TRUE(pData);
  EXPECT_EQ(_Text(pData.get(), cbSize), "hello body");
  EXPECT_EQ(pData[cbSize], 0);
  EXPECT_EQ(pData[cbSize + 1], 0);
  EXPECT_EQ(aux.nHttpStatus, 200u);
  EXPECT_EQ(Seen().szMethod, "GET");
}

TEST_F(HttpTest, PostCarriesTheFormWithItsLengthAndType) {
  AUX aux;
  aux.szPostData = "a=1&b=2";
  uint64_t cbSize = 0;
  const std::unique_ptr<uint8_t[]> pData(Read(Url("/form"), &cbSize, &aux));
  ASSERT_TRUE(pData);
  EXPECT_EQ(_Text(pData.get(), cbSize), "posted");
  const SSeenRequest seen = Seen();
  EXPECT_EQ(seen.szMethod, "POST");
  EXPECT_EQ(seen.szBody, "a=1&b=2");
  EXPECT_EQ(seen.szContentLength, "7");
  EXPECT_EQ(seen.szContentType, "application/x-www-form-urlencoded");
}

TEST_F(HttpTest, AnErrorPageIsReturnedWithItsStatus) {
  uint64_t cbSize = 0;
  AUX aux;
  const std::unique_ptr<uint8_t[]> pData(Read(Url("/missing"), &cbSize, &aux));
  ASSERT_TRUE(pData);
  EXPECT_EQ(_Text(pData.get(), cbSize), "not here");
  EXPECT_EQ(aux.nHttpStatus, 404u);
}

TEST_F(HttpTest, AnEmptyBodyIsNoDataButTheStatusIsKept) {
  uint64_t cbSize = kUntouched;
  AUX aux;
  EXPECT_EQ(Read(Url("/empty"), &cbSize, &aux), nullptr);
  EXPECT_EQ(cbSize, kUntouched);
  EXPECT_EQ(aux.nHttpStatus, 204u);
}

TEST_F(HttpTest, RedirectsAreFollowedBetweenWebAddresses) {
  uint64_t cbSize = 0;
  const std::unique_ptr<uint8_t[]> pData(Read(Url("/to-hello"), &cbSize));
  ASSERT_TRUE(pData);
  EXPECT_EQ(_Text(pData.get(), cbSize), "hello body");
}

TEST_F(HttpTest, ARedirectToAnotherProtocolFailsAndLogsTheStatus) {
  uint64_t cbSize = kUntouched;
  AUX aux;
  aux.nHttpStatus = kStatusUntouched;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Read(Url("/to-file"), &cbSize, &aux), nullptr);
  const std::string szLog = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(szLog.rfind("HTTP Error: 302 ", 0), 0u) << szLog;
  EXPECT_EQ(cbSize, kUntouched);
  EXPECT_EQ(aux.nHttpStatus, kStatusUntouched);
}

// A socket bound but not listening refuses every connection to its port.
class CRefusingPort {
 public:
  CRefusingPort() {
    _nSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t cbAddress = sizeof address;
    if (bind(_nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(_nSocket, reinterpret_cast<sockaddr*>(&address), &cbAddress) == 0) {
      _nPort = ntohs(address.sin_port);
    }
  }
  ~CRefusingPort() { close(_nSocket); }
  CRefusingPort(const CRefusingPort&) = delete;
  CRefusingPort& operator=(const CRefusingPort&) = delete;
  int Port() const { return _nPort; }

 private:
  int _nSocket = -1;
  int _nPort = 0;
};

struct SFailureCase {
  const char* szName;
  std::string szUrl;
};

TEST(HttpFailureTest, FailedReadsGiveNothingAndLogOneLine) {
  const CScopedEnvironment noProxy("no_proxy", "127.0.0.1");
  const CRefusingPort refusing;
  ASSERT_GT(refusing.Port(), 0);
  const SFailureCase aCases[] = {
      {"connection refused", "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/"},
      {"protocol not allowed", "httpfile:///etc/hostname"},
      {"malformed address", "http://"},
  };
  for (const SFailureCase& c : aCases) {
    uint64_t cbSize = kUntouched;
    AUX aux;
    aux.nHttpStatus = kStatusUntouched;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Read(c.szUrl, &cbSize, &aux), nullptr) << c.szName;
    const std::string szLog = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(szLog.rfind("Error ", 0), 0u) << c.szName << ": " << szLog;
    EXPECT_EQ(std::count(szLog.begin(), szLog.end(), '\n'), 1) << c.szName;
    EXPECT_EQ(cbSize, kUntouched) << c.szName;
    EXPECT_EQ(aux.nHttpStatus, kStatusUntouched) << c.szName;
  }
}

TEST(HttpFailureTest, WebAddressesCannotBeWritten) {
  EXPECT_EQ(Write("http://127.0.0.1:1/x", "x", 1), 0u);
}

}  // namespace
}  // namespace Mavix::Utils::Files

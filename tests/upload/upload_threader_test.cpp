#include "upload/clUploadThreader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/format.h"
#include "platform/internet_client.h"
#include "platform/utf.h"
#include "tests/common/raw_http_server.h"
#include "upload/clWinInet.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::string_literals;

const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone";
const std::string k500 = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n";

// A body whose size promises more bytes than its reads give.
class TShortStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  std::int64_t Size() override { return TMemoryStream::Size() + 60; }
};

// What a worker reported, recorded on the thread its events ran on.
struct TRecord {
  std::vector<TclProcessStatus> statuses;
  std::vector<std::pair<std::u16string, int>> errors;
  std::vector<int> blocks;                 // CurrentDataSize of each progress event
  std::vector<std::int64_t> proceeded;     // BytesProceed of each
  std::string written;                     // the blocks' bytes
  bool off_base_thread = false;            // an event ran elsewhere than the test's thread
  int terminated = 0;
};

// A worker set up for a quick test, its events recorded.
struct TWorker {
  TWorker(const std::string& url, TStream* body, TclUploadThreader* worker = nullptr)
      : threader(worker != nullptr ? worker : new TclUploadThreader(Utf8ToUtf16(url), false, body)) {
    TclUploadThreader& t = *threader;
    t.RequestMethod = u"POST";
    t.TimeOut = 5000;
    t.ReconnectAfter = 10;
    t.HttpResponse = &response;
    const std::thread::id base = std::this_thread::get_id();
    auto check = [this, base] { record.off_base_thread |= std::this_thread::get_id() != base; };
    t.OnStatusChanged = [this, check](TclCustomThreader*, TclProcessStatus s) {
      check();
      record.statuses.push_back(s);
    };
    t.OnError = [this, check](TclCustomThreader*, const std::u16string& e, int code) {
      check();
      record.errors.emplace_back(e, code);
    };
    t.OnDataItemProceed = [this, check](TclCustomThreader*, TclResourceInfo*, std::int64_t bytes,
                                        const char* data, int size) {
      check();
      record.blocks.push_back(size);
      record.proceeded.push_back(bytes);
      record.written.append(data, static_cast<size_t>(size));
    };
    t.OnTerminate = [this, check](TclCustomThreader*) {
      check();
      ++record.terminated;
    };
  }
  // Runs the transfer to its end, running the events here.
  void Run() {
    threader->Perform();
    threader->Wait();
  }
  std::unique_ptr<TclUploadThreader> threader;
  TMemoryStream response;
  TRecord record;
};

// The body of a request as the raw server read it.
std::string BodyOf(const std::string& request) { return request.substr(request.find("\r\n\r\n") + 4); }

TEST(UploadThreaderTest, WritesTheBodyInBlocksAndReadsTheResponse) {
  std::vector<std::string> requests;
  std::mutex lock;
  TRawHttpServer server(TRawHttpServer::Answer(kOk, &requests, &lock));
  std::string bytes(20000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 256);
  TMemoryStream body(bytes);
  TWorker w(server.Url("/upload?user=a&price=1"), &body);
  w.threader->RequestHeader = {u"Accept: */*", u"X-Test: yes  "};
  w.Run();

  EXPECT_EQ(w.record.statuses, (std::vector<TclProcessStatus>{psProcess, psSuccess}));
  EXPECT_TRUE(w.record.errors.empty());
  EXPECT_EQ(w.record.blocks, (std::vector<int>{8192, 8192, 3616}));
  EXPECT_EQ(w.record.proceeded, (std::vector<std::int64_t>{8192, 16384, 20000}));
  EXPECT_TRUE(w.record.written == bytes);
  EXPECT_FALSE(w.record.off_base_thread);
  EXPECT_EQ(w.record.terminated, 1);
  EXPECT_EQ(w.response.Bytes(), "done");
  EXPECT_EQ(w.threader->ResourceInfo()->StatusCode, 200);
  EXPECT_EQ(w.threader->ResourceInfo()->Size, 20000);
  ASSERT_FALSE(w.threader->ResponseHeader().empty());
  EXPECT_EQ(w.threader->ResponseHeader()[0], u"HTTP/1.1 200 OK");
  EXPECT_EQ(w.threader->URL(), Utf8ToUtf16(server.Url("/upload?user=a&price=1")));

  ASSERT_EQ(requests.size(), 1u);
  const std::string& sent = requests[0];
  EXPECT_EQ(sent.substr(0, sent.find("\r\n")), "POST /upload?user=a&price=1 HTTP/1.1");
  EXPECT_NE(sent.find("\r\nAccept: */*\r\nX-Test: yes\r\n"), std::string::npos);
  EXPECT_NE(sent.find("\r\nContent-Length: 20000\r\n"), std::string::npos);
  EXPECT_NE(sent.find("\r\nUser-Agent: Mozilla/4.0 (compatible; Tarvo Uploader 7.1)\r\n"), std::string::npos);
  EXPECT_TRUE(BodyOf(sent) == bytes);
}

TEST(UploadThreaderTest, AnEmptyBodySendsNoBlockButTheRequest) {
  std::vector<std::string> requests;
  std::mutex lock;
  TRawHttpServer server(TRawHttpServer::Answer(kOk, &requests, &lock));
  TMemoryStream body;
  TWorker w(server.Url("/upload"), &body);
  w.Run();
  EXPECT_EQ(w.record.statuses, (std::vector<TclProcessStatus>{psProcess, psSuccess}));
  EXPECT_TRUE(w.record.blocks.empty());
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].find("\r\nContent-Length: 0\r\n"), std::string::npos);
  EXPECT_EQ(w.response.Bytes(), "done");
}

TEST(UploadThreaderTest, TheSimpleRequestSendsTheWholeBodyAsOneBlock) {
  std::vector<std::string> requests;
  std::mutex lock;
  TRawHttpServer server(TRawHttpServer::Answer(kOk, &requests, &lock));
  TMemoryStream body(std::string(10000, 'x'));
  TWorker w(server.Url("/upload"), &body);
  w.threader->UseSimpleRequest = true;
  w.Run();
  EXPECT_EQ(w.record.statuses, (std::vector<TclProcessStatus>{psProcess, psSuccess}));
  EXPECT_EQ(w.record.blocks, (std::vector<int>{10000}));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(BodyOf(requests[0]), std::string(10000, 'x'));
}

TEST(UploadThreaderTest, AServerErrorIsRetriedThenReportedOnce) {
  TRawHttpServer server(TRawHttpServer::Answer(k500));
  TMemoryStream body("abc"s);
  TWorker w(server.Url("/upload"), &body);
  w.threader->TryCount = 5;
  w.threader->ReconnectAfter = 40;
  const auto start = Clock::now();
  w.Run();
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(4 * 40));  // four pauses
  EXPECT_EQ(server.Connections(), 5);
  EXPECT_EQ(w.record.statuses, (std::vector<TclProcessStatus>{psProcess, psFailed}));
  ASSERT_EQ(w.record.errors.size(), 1u);
  EXPECT_EQ(w.record.errors[0].first, u"HTTP resource access error occured, code = 500");
  EXPECT_EQ(w.record.errors[0].second, 500);
  EXPECT_EQ(w.threader->LastErrorCode(), 500);
  EXPECT_EQ(w.record.blocks.size(), 5u);  // every attempt writes the body again
  EXPECT_EQ(w.record.proceeded, std::vector<std::int64_t>(5, 3));
}

TEST(UploadThreaderTest, CredentialsAreAskedForUpToFourPassesOfOneAttempt) {
  std::vector<std::string> requests;
  std::mutex lock;
  TRawHttpServer server(TRawHttpServer::Answer(
      "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n", &requests, &lock));
  TMemoryStream body("abc"s);
  TWorker w("http://user:secret@127.0.0.1:" + std::to_string(server.Port()) + "/upload", &body);
  w.threader->TryCount = 1;
  w.Run();
  EXPECT_EQ(requests.size(), 4u);
  ASSERT_EQ(w.record.errors.size(), 1u);
  EXPECT_EQ(w.record.errors[0].second, 401);
  EXPECT_EQ(w.record.statuses.back(), psFailed);
  // The URL's credentials went out with the passes after the first.
  EXPECT_NE(requests.back().find("\r\nAuthorization: Basic dXNlcjpzZWNyZXQ=\r\n"), std::string::npos);
}

TEST(UploadThreaderTest, AServerThatNeverAnswersTimesOut) {
  TRawHttpServer server([](TRawConnection& c) {
    c.ReadRequest();
    c.WaitForClose();
  });
  TMemoryStream body("abc"s);
  TWorker w(server.Url("/upload"), &body);
  w.threader->TryCount = 2;
  w.threader->TimeOut = 100;
  w.Run();
  ASSERT_EQ(w.record.errors.size(), 1u);
  EXPECT_EQ(w.record.errors[0], std::make_pair(std::u16string(u"Request timeout"), 258));
  EXPECT_EQ(w.record.statuses, (std::vector<TclProcessStatus>{psProcess, psFailed}));
}

TEST(UploadThreaderTest, AStopDuringThePauseEndsAtOnceTerminated) {
  std::promise<void> answered;
  std::once_flag once;
  TRawHttpServer server([&](TRawConnection& c) {
    c.ReadRequest();
    c.Send(k500);
    c.WaitForClose();  // the attempt is over: the worker pauses now
    std::call_once(once, [&] { answered.set_value(); });
  });
  TMemoryStream body("abc"s);
  TWorker w(server.Url("/upload"), &body);
  w.threader->TryCount = 5;
  w.threader->ReconnectAfter = 60000;
  TclUploadThreader* threader = w.threader.get();
  std::thread stopper([&] {
    answered.get_future().wait();
    threader->Stop();
  });
  const auto start = Clock::now();
  w.Run();
  stopper.join();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(w.record.statuses, (std::vector<TclProcessStatus>{psProcess, psTerminated}));
  EXPECT_TRUE(w.record.errors.empty());
  EXPECT_EQ(server.Connections(), 1);
}

TEST(UploadThreaderTest, AFailedStatusQueryEndsWithErrors) {
  class TNoStatus : public TclUploadThreader {
   public:
    using TclUploadThreader::TclUploadThreader;

   protected:
    bool QueryStatusCode(HINTERNET, DWORD*) override {
      SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
      return false;
    }
  };
  TRawHttpServer server(TRawHttpServer::Answer(kOk));
  TMemoryStream body("abc"s);
  TWorker w("", &body, new TNoStatus(Utf8ToUtf16(server.Url("/upload")), false, &body));
  w.Run();
  EXPECT_EQ(w.record.statuses, (std::vector<TclProcessStatus>{psProcess, psErrors}));
  ASSERT_EQ(w.record.errors.size(), 1u);
  EXPECT_EQ(w.record.errors[0].first, GetInternetErrorText(12150) + u": Status Code");
  EXPECT_EQ(w.record.errors[0].second, 12150);
  EXPECT_EQ(w.response.Bytes(), "done");  // the transfer went on
}

TEST(UploadThreaderTest, ABodyShorterThanItsSizeFailsInsteadOfLooping) {
  TRawHttpServer server(TRawHttpServer::Answer(kOk));
  TShortStream body(std::string(40, 'x'));
  TWorker w(server.Url("/upload"), &body);
  w.threader->TryCount = 2;
  w.Run();
  EXPECT_EQ(w.record.blocks, (std::vector<int>{40, 40}));
  ASSERT_EQ(w.record.errors.size(), 1u);
  EXPECT_EQ(w.record.errors[0], std::make_pair(std::u16string(cDataStreamShort), -1));
  EXPECT_EQ(w.record.statuses.back(), psFailed);
}

TEST(UploadThreaderTest, NoBodyStreamAndBadUrlsFail) {
  {
    TRawHttpServer server(TRawHttpServer::Answer(kOk));
    TWorker w(server.Url("/upload"), nullptr);
    w.threader->TryCount = 2;
    w.Run();
    ASSERT_EQ(w.record.errors.size(), 1u);
    EXPECT_EQ(w.record.errors[0], std::make_pair(std::u16string(u"The data source stream is not assigned"), -1));
    EXPECT_EQ(w.record.statuses.back(), psFailed);
    EXPECT_EQ(server.Connections(), 0);
  }
  {
    TMemoryStream body("abc"s);
    TWorker w("http://127.0.0.1:99999/upload", &body);  // a port out of range: no retry
    w.Run();
    ASSERT_EQ(w.record.errors.size(), 1u);
    EXPECT_EQ(w.record.errors[0].second, static_cast<int>(ERROR_INTERNET_INVALID_URL));
    EXPECT_EQ(w.record.statuses, (std::vector<TclProcessStatus>{psProcess, psFailed}));
  }
  {
    TMemoryStream body("abc"s);
    TWorker w("http://127.0.0.1:" + std::to_string(TRawHttpServer::UnusedPort()) + "/", &body);
    w.threader->TryCount = 1;
    w.Run();
    ASSERT_EQ(w.record.errors.size(), 1u);
    EXPECT_EQ(w.record.errors[0].second, static_cast<int>(ERROR_INTERNET_CANNOT_CONNECT));
  }
}

TEST(UploadThreaderTest, AnExceptionOfAHandlerFailsTheTransfer) {
  TRawHttpServer server(TRawHttpServer::Answer(kOk));
  TMemoryStream body(std::string(20000, 'x'));
  TWorker w(server.Url("/upload"), &body);
  w.threader->TryCount = 3;
  int calls = 0;
  w.threader->OnDataItemProceed = [&](TclCustomThreader*, TclResourceInfo*, std::int64_t, const char*, int) {
    ++calls;
    throw Exception(u"Отказ обработчика");
  };
  w.Run();
  ASSERT_EQ(w.record.errors.size(), 1u);
  EXPECT_EQ(w.record.errors[0], std::make_pair(std::u16string(u"Отказ обработчика"), 0));
  EXPECT_EQ(w.record.statuses.back(), psFailed);
  EXPECT_EQ(calls, 1);  // not an internet error: no further block, no further attempt
}

TEST(UrlParserTest, ParsesAndRebuildsUrls) {
  struct Case {
    std::u16string url, absolute, host, path, extra, user;
    INTERNET_PORT port;
    TclUrlType type;
  } cases[] = {
      {u"http://shop.example/upload?user=a&price=1", u"http://shop.example/upload?user=a&price=1",
       u"shop.example", u"/upload", u"?user=a&price=1", u"", 80, utHTTP},
      {u"shop.example:8080/upload", u"http://shop.example:8080/upload", u"shop.example", u"/upload",
       u"", u"", 8080, utHTTP},
      {u"http://u:p@host/a b?x=1 2", u"http://u:p@host/a%20b?x=1%202", u"host", u"/a b",
       u"?x=1 2", u"u", 80, utHTTP},
      {u"https://host/", u"https://host/", u"host", u"/", u"", u"", 443, utHTTPS},
      {u"https://host:80/upload?price=1", u"https://host:80/upload?price=1", u"host", u"/upload",
       u"?price=1", u"", 80, utHTTPS},
  };
  for (const Case& c : cases) {
    TclUrlParser parser;
    EXPECT_EQ(parser.Parse(c.url), c.absolute) << Utf16ToUtf8(c.url);
    EXPECT_EQ(parser.AbsoluteUri(), c.absolute);
    EXPECT_EQ(parser.Host(), c.host);
    EXPECT_EQ(parser.Urlpath(), c.path);
    EXPECT_EQ(parser.Extra(), c.extra);
    EXPECT_EQ(parser.UserName(), c.user);
    EXPECT_EQ(parser.Port(), c.port);
    EXPECT_EQ(parser.UrlType(), c.type);
  }
  TclUrlParser parser;
  EXPECT_EQ(parser.Parse(u""), u"");
  EXPECT_EQ(parser.Parse(u"http://host:0/"), u"");
  EXPECT_EQ(parser.UrlType(), utUnknown);
  parser.OnUrlParsing = [](TclUrlParser*, URL_COMPONENTS& parts) {
    parts.lpszUserName = "me";
    parts.nPort = 81;
  };
  EXPECT_EQ(parser.Parse(u"http://host/x"), u"http://me@host:81/x");
  EXPECT_EQ(parser.Port(), 81);
}

TEST(ProxyTextTest, NamesTheSchemeServerAndPort) {
  TclProxySettings http, ftp;
  EXPECT_EQ(TclProxyText(utHTTP, http, ftp), u"");
  http.Server = u"proxy.local";
  ftp.Server = u"ftp://files";
  ftp.Port = 21;
  EXPECT_EQ(TclProxyText(utHTTP, http, ftp), u"http=http://proxy.local:8080");
  EXPECT_EQ(TclProxyText(utHTTPS, http, ftp), u"https=https://proxy.local:8080");
  EXPECT_EQ(TclProxyText(utFTP, http, ftp), u"ftp=ftp://files:21");
  EXPECT_EQ(TclProxyText(utFILE, http, ftp), u"");
  http.Server = u"HTTP://up";
  EXPECT_EQ(TclProxyText(utHTTP, http, ftp), u"http=HTTP://up:8080");
}

}  // namespace

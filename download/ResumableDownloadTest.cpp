/*
 * Tests the resumable downloader against a loopback HTTP server that sends queued replies and
 * records every request it gets. Each test queues replies, calls Download through the fixture and
 * then checks four things: the returned outcome, the raw request text, the bytes left in a scratch
 * file and the progress calls recorded along the way. The cases cover fresh and resumed downloads,
 * refused statuses and addresses, redirects, dropped, empty, unsized and chunked bodies, the proxy
 * environment and cancellation.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "download/ResumableDownload.h"
#include "testing/DownloadReplies.h"
#include "testing/LoopbackServer.h"

namespace melvora::download {
namespace {

using namespace literals;
using testing::LoopbackServer;
using testing::Reply;
using namespace melvora::testing;

// Upper bound on the canceller thread's wait for the reply to go out; the result of that wait is
// ignored, so the thread cancels afterwards either way.
constexpr std::chrono::seconds kWait{10};

// Builds a reply with any status, reason, body and extra headers, for the error and 416 cases.
Reply StatusReply(int status, std::string reason, std::string body,
                  std::vector<std::pair<std::string, std::string>> headers = {}) {
    Reply reply;
    reply.status = status;
    reply.reason = std::move(reason);
    reply.body = std::move(body);
    reply.headers = std::move(headers);
    return reply;
}

// One recorded progress callback, with its two arguments in the order the downloader passes them.
struct ProgressCall {
    int32_t contentLength;
    int32_t downloaded;
};

class ResumableDownloadTest : public ::testing::Test {
protected:
    // Runs the downloader into m_file and appends every progress call to m_progress; a null
    // cancellation runs it without a token.
    DownloadOutcome Download(const std::string& address, int32_t offset, ResumeMode mode,
                             const CancellationToken* cancellation = nullptr) {
        return ResumableDownload({.address = Text(address),
                                  .localPath = m_file,
                                  .offset = offset,
                                  .mode = mode,
                                  .progress =
                                      [this](int32_t contentLength, int32_t downloaded) {
                                          m_progress.push_back({contentLength, downloaded});
                                      },
                                  .cancellation = cancellation});
    }

    // Every call reports the content length, and the downloaded figure climbs from `start` to
    // `end` in blocks of 1 to 10240 bytes.
    void ExpectProgressFromTo(int64_t start, int64_t end, int32_t contentLength) {
        // An empty record would leave previous at start and hide the missing calls, so a test that
        // expects progress stops here; tests that expect none check m_progress.empty() themselves.
        ASSERT_FALSE(m_progress.empty());
        int64_t previous = start;
        for (const auto& call : m_progress) {
            EXPECT_EQ(call.contentLength, contentLength);
            // Computed in 64 bits so the difference of two int32 figures cannot overflow; each
            // call must add at least one byte and at most 10240.
            const int64_t step = call.downloaded - previous;
            EXPECT_GT(step, 0);
            EXPECT_LE(step, 10240);
            previous = call.downloaded;
        }
        // The last call must report the final figure, so a run that stops early fails here.
        EXPECT_EQ(previous, end);
    }

    ScratchFolder m_folder;
    // Declared after m_folder because it is built from m_folder's path, and members are
    // initialised in declaration order.
    std::filesystem::path m_file = m_folder.Path() / "song.mp3.tmp";
    LoopbackServer m_server;
    std::vector<ProgressCall> m_progress;
};

TEST_F(ResumableDownloadTest, FreshDownloadSendsTheExactHeaderBlockAndWritesTheBody) {
    const std::string body = MakeBody(100000, 1);
    m_server.Enqueue(FullReply(body));

    // Offset 777 with Fresh mode must be ignored: the expected request carries no Range line and
    // the file holds only the body.
    ASSERT_EQ(Download(m_server.Url("/a/song.mp3?x=1"), 777, ResumeMode::Fresh),
              DownloadOutcome::Done);

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].raw,
              ExpectedRequest(m_server.HostPort(), "/a/song.mp3?x=1", kDownloadHeaderBlock));
    EXPECT_EQ(ReadWholeFile(m_file), body);
    ExpectProgressFromTo(0, 100000, 100000);
}

TEST_F(ResumableDownloadTest, ResumeSendsTheRangeLineAndAppendsThePartialReply) {
    const std::string body = MakeBody(50000, 2);
    // The first 12345 bytes are already on disk, so the partial reply must be appended after them
    // to rebuild the whole body.
    WriteWholeFile(m_file, body.substr(0, 12345));
    m_server.Enqueue(PartialReply(body, 12345));

    ASSERT_EQ(Download(m_server.Url("/song.mp3"), 12345, ResumeMode::Continue),
              DownloadOutcome::Done);

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].raw,
              ExpectedRequest(m_server.HostPort(), "/song.mp3",
                              std::string(kDownloadHeaderBlock) + "\r\nRange:bytes=12345-"));
    EXPECT_EQ(ReadWholeFile(m_file), body);
    // The downloaded figure includes the bytes already there; the size is the reply's own.
    ExpectProgressFromTo(12345, 50000, 50000 - 12345);
}

TEST_F(ResumableDownloadTest, ResumeAtOffsetZeroAsksForByteZeroOn) {
    const std::string body = MakeBody(3000, 3);
    WriteWholeFile(m_file, "");
    m_server.Enqueue(PartialReply(body, 0));

    ASSERT_EQ(Download(m_server.Url("/s"), 0, ResumeMode::Continue), DownloadOutcome::Done);

    ASSERT_EQ(m_server.RequestCount(), 1U);
    // Resuming at offset zero still sends a Range header rather than falling back to a plain
    // request.
    EXPECT_EQ(m_server.Requests()[0].Header("Range"), "bytes=0-");
    EXPECT_EQ(ReadWholeFile(m_file), body);
}

// The server ignores the range and sends 200 with the whole body, so the 20000 stale bytes are
// dropped and progress restarts from 0.
TEST_F(ResumableDownloadTest, AFullReplyToARangeRequestStartsTheFileOver) {
    const std::string body = MakeBody(30000, 4);
    WriteWholeFile(m_file, std::string(20000, 'x'));
    m_server.Enqueue(FullReply(body));

    ASSERT_EQ(Download(m_server.Url("/s"), 20000, ResumeMode::Continue), DownloadOutcome::Done);

    EXPECT_EQ(ReadWholeFile(m_file), body);
    ExpectProgressFromTo(0, 30000, 30000);
}

// A 416 whose Content-Range total (4000) equals the offset means the file is already complete, so
// the result is Done with no write and no progress; the case ResumeUnsatisfiableOtherLength shows
// that any other total is refused.
TEST_F(ResumableDownloadTest, UnsatisfiableRangeOnACompleteFileSucceedsWithoutWriting) {
    const std::string body = MakeBody(4000, 5);
    WriteWholeFile(m_file, body);
    m_server.Enqueue(StatusReply(416, "Range Not Satisfiable", "<html>no</html>",
                                 {{"Content-Range", "bytes */4000"}}));

    EXPECT_EQ(Download(m_server.Url("/s"), 4000, ResumeMode::Continue), DownloadOutcome::Done);

    EXPECT_EQ(ReadWholeFile(m_file), body);
    EXPECT_TRUE(m_progress.empty());
}

// One refused reply: the mode, status and Content-Range text the server sends, and the outcome
// expected.
struct RefusedReplyCase {
    const char* name;
    ResumeMode mode;
    int status;
    const char* contentRange;
    // 403, 404 and 410 say the address has gone; the rest that it cannot be opened.
    DownloadOutcome outcome = DownloadOutcome::CannotOpenUrl;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const RefusedReplyCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedReplyTest : public ResumableDownloadTest,
                         public ::testing::WithParamInterface<RefusedReplyCase> {};

TEST_P(RefusedReplyTest, LeavesTheFileUntouchedAndSaysWhyTheAddressFailed) {
    const RefusedReplyCase& c = GetParam();
    const std::string kept = MakeBody(5000, 6);
    WriteWholeFile(m_file, kept);
    std::vector<std::pair<std::string, std::string>> headers;
    // Only cases with a Content-Range text get that header on the reply.
    if (*c.contentRange != '\0') {
        headers.emplace_back("Content-Range", c.contentRange);
    }
    m_server.Enqueue(StatusReply(c.status, "Nope", "<html>error page</html>", headers));

    // Offset 5000 matches the 5000 bytes already on disk, so any write would change the file the
    // test then compares.
    EXPECT_EQ(Download(m_server.Url("/s"), 5000, c.mode), c.outcome);

    EXPECT_EQ(ReadWholeFile(m_file), kept);
    EXPECT_TRUE(m_progress.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, RefusedReplyTest,
    ::testing::Values(
        RefusedReplyCase{"FreshNotFound", ResumeMode::Fresh, 404, "", DownloadOutcome::AddressGone},
        RefusedReplyCase{"FreshGone", ResumeMode::Fresh, 410, "", DownloadOutcome::AddressGone},
        RefusedReplyCase{"FreshForbidden", ResumeMode::Fresh, 403, "",
                         DownloadOutcome::AddressGone},
        RefusedReplyCase{"FreshServerError", ResumeMode::Fresh, 500, ""},
        RefusedReplyCase{"FreshUnauthorized", ResumeMode::Fresh, 401, ""},
        RefusedReplyCase{"ResumeNotFound", ResumeMode::Continue, 404, "",
                         DownloadOutcome::AddressGone},
        RefusedReplyCase{"ResumeForbidden", ResumeMode::Continue, 403, "",
                         DownloadOutcome::AddressGone},
        RefusedReplyCase{"ResumeUnsatisfiableOtherLength", ResumeMode::Continue, 416,
                         "bytes */9000"},
        RefusedReplyCase{"ResumePartialElsewhere", ResumeMode::Continue, 206, "bytes 0-99/100"},
        RefusedReplyCase{"ResumeRedirectWithoutTarget", ResumeMode::Continue, 302, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A fresh download that is refused must not create the file.
TEST_F(ResumableDownloadTest, NotFoundOnAFreshDownloadCreatesNoFile) {
    m_server.Enqueue(StatusReply(404, "Not Found", "<html>gone</html>"));

    EXPECT_EQ(Download(m_server.Url("/s"), 0, ResumeMode::Fresh), DownloadOutcome::AddressGone);

    EXPECT_FALSE(std::filesystem::exists(m_file));
}

// Each parameter is an address that must be refused without contacting the server.
class UnusableAddressTest : public ResumableDownloadTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(UnusableAddressTest, IsRefusedBeforeTheFileIsTouched) {
    const std::string secret = MakeBody(100, 7);
    const auto elsewhere = m_folder.Path() / "secret";
    WriteWholeFile(elsewhere, secret);
    WriteWholeFile(m_file, "kept");
    std::string address = GetParam();
    // Only the first "%s" is replaced, by the path of that second file.
    if (address.find("%s") != std::string::npos) {
        address.replace(address.find("%s"), 2, elsewhere.string());
    }

    // Offset 4 is the length of "kept", the text the file must still hold afterwards.
    EXPECT_EQ(Download(address, 4, ResumeMode::Continue), DownloadOutcome::CannotOpenUrl);

    EXPECT_EQ(ReadWholeFile(m_file), "kept");
    EXPECT_EQ(m_server.RequestCount(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Addresses, UnusableAddressTest,
                         ::testing::Values("file://%s", "FILE://%s", "ftp://127.0.0.1/x", "",
                                           "not a url", "127.0.0.1/song.mp3", "http://",
                                           "gopher://127.0.0.1/x"));

// The address is taken while the server runs and the server is then stopped, so the connection
// fails, giving CannotOpenUrl and no file.
TEST_F(ResumableDownloadTest, AnAddressNobodyListensOnCannotBeOpened) {
    const std::string address = m_server.Url("/s");
    m_server.Stop();

    EXPECT_EQ(Download(address, 0, ResumeMode::Fresh), DownloadOutcome::CannotOpenUrl);

    EXPECT_FALSE(std::filesystem::exists(m_file));
}

TEST_F(ResumableDownloadTest, RedirectsAreFollowedWithTheSameHeaders) {
    const std::string body = MakeBody(20000, 8);
    WriteWholeFile(m_file, body.substr(0, 500));
    // The first reply redirects and the second serves the range, so the downloader must send a
    // second request.
    m_server.Enqueue(Reply::Redirect(302, m_server.Url("/elsewhere.mp3")));
    m_server.Enqueue(PartialReply(body, 500));

    ASSERT_EQ(Download(m_server.Url("/s"), 500, ResumeMode::Continue), DownloadOutcome::Done);

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2U);
    // The request after the redirect carries the same header block and Range line as the first.
    EXPECT_EQ(requests[1].raw,
              ExpectedRequest(m_server.HostPort(), "/elsewhere.mp3",
                              std::string(kDownloadHeaderBlock) + "\r\nRange:bytes=500-"));
    EXPECT_EQ(ReadWholeFile(m_file), body);
}

TEST_F(ResumableDownloadTest, ARedirectToALocalFileIsRefused) {
    const auto elsewhere = m_folder.Path() / "secret";
    WriteWholeFile(elsewhere, "secret");
    m_server.Enqueue(Reply::Redirect(302, "file://" + elsewhere.string()));

    EXPECT_EQ(Download(m_server.Url("/s"), 0, ResumeMode::Fresh), DownloadOutcome::CannotOpenUrl);

    EXPECT_FALSE(std::filesystem::exists(m_file));
}

TEST_F(ResumableDownloadTest, ADroppedConnectionIsAFailedReadThatKeepsTheBytes) {
    const std::string body = MakeBody(60000, 9);
    Reply reply = FullReply(body);
    // The server drops the connection after 25000 body bytes: the outcome is ReadError, yet those
    // bytes stay on disk and progress ends at 25000 of 60000.
    reply.cutAfterBodyBytes = 25000;
    m_server.Enqueue(reply);

    EXPECT_EQ(Download(m_server.Url("/s"), 0, ResumeMode::Fresh), DownloadOutcome::ReadError);

    EXPECT_EQ(ReadWholeFile(m_file), body.substr(0, 25000));
    ExpectProgressFromTo(0, 25000, 60000);
}

// A fresh download with an empty body truncates the old file and reports no progress, since no
// byte arrived.
TEST_F(ResumableDownloadTest, AnEmptyBodyEmptiesAFreshFileWithoutProgress) {
    WriteWholeFile(m_file, "old bytes");
    m_server.Enqueue(FullReply(""));

    EXPECT_EQ(Download(m_server.Url("/s"), 0, ResumeMode::Fresh), DownloadOutcome::Done);

    EXPECT_TRUE(std::filesystem::exists(m_file));
    EXPECT_EQ(ReadWholeFile(m_file), "");
    EXPECT_TRUE(m_progress.empty());
}

// With no file present, an empty fresh body still leaves a zero-length regular file.
TEST_F(ResumableDownloadTest, AnEmptyBodyCreatesAMissingFreshFile) {
    m_server.Enqueue(FullReply(""));

    EXPECT_EQ(Download(m_server.Url("/s"), 0, ResumeMode::Fresh), DownloadOutcome::Done);

    EXPECT_TRUE(std::filesystem::is_regular_file(m_file));
    EXPECT_EQ(std::filesystem::file_size(m_file), 0U);
}

// Unlike the non-empty 200 at offset 20000, an empty 200 on a resume leaves the partial file as it
// was.
TEST_F(ResumableDownloadTest, AnEmptyBodyLeavesAResumedFileUnchanged) {
    WriteWholeFile(m_file, "partial");
    m_server.Enqueue(FullReply(""));

    EXPECT_EQ(Download(m_server.Url("/s"), 7, ResumeMode::Continue), DownloadOutcome::Done);

    EXPECT_EQ(ReadWholeFile(m_file), "partial");
    EXPECT_TRUE(m_progress.empty());
}

TEST_F(ResumableDownloadTest, AReplyWithoutContentLengthShowsSizeZero) {
    const std::string body = MakeBody(25000, 10);
    Reply reply = FullReply(body);
    // Without Content-Length the body ends when the connection closes, and progress reports a
    // content length of 0.
    reply.addContentLength = false;
    reply.closeAfterReply = true;
    m_server.Enqueue(reply);

    ASSERT_EQ(Download(m_server.Url("/s"), 0, ResumeMode::Fresh), DownloadOutcome::Done);

    EXPECT_EQ(ReadWholeFile(m_file), body);
    ExpectProgressFromTo(0, 25000, 0);
}

TEST_F(ResumableDownloadTest, AChunkedBodyIsWrittenDecodedFromTheChunking) {
    const std::string body = MakeBody(15000, 11);
    std::string raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    char size[16];
    // The chunk size is written in hex, so 15000 bytes become the line "3a98"; the trailer after
    // the zero chunk must not reach the file.
    std::snprintf(size, sizeof size, "%zx", body.size());
    raw += std::string(size) + "\r\n" + body + "\r\n0\r\nX-Trailer: 1\r\n\r\n";
    m_server.Enqueue(Reply::Raw(raw));

    ASSERT_EQ(Download(m_server.Url("/s"), 0, ResumeMode::Fresh), DownloadOutcome::Done);

    EXPECT_EQ(ReadWholeFile(m_file), body);
}

TEST_F(ResumableDownloadTest, AMissingFolderMeansTheLocalFileCannotBeOpened) {
    // Download reads m_file at call time, so pointing it into a missing folder makes the local
    // open fail.
    m_file = m_folder.Path() / "no such folder" / "song.mp3.tmp";
    m_server.Enqueue(FullReply(MakeBody(100, 12)));

    EXPECT_EQ(Download(m_server.Url("/s"), 0, ResumeMode::Fresh),
              DownloadOutcome::CannotOpenLocalFile);
}

TEST_F(ResumableDownloadTest, TheSystemProxySettingsApply) {
    // The loopback server stands in for a proxy: it receives the absolute address.
    const std::string body = MakeBody(5000, 13);
    m_server.Enqueue(FullReply(body));
    const char* savedNoProxy = getenv("no_proxy");
    const std::string saved = savedNoProxy != nullptr ? savedNoProxy : "";
    // The proxy is the server's own URL; both no_proxy spellings are cleared so the host is not
    // excluded from the proxy.
    setenv("http_proxy", m_server.Url("").c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");

    const DownloadOutcome result = Download("http://music.example/track.mp3", 0, ResumeMode::Fresh);

    // The environment is restored before the assertions, because a failing ASSERT returns at once
    // and would leave the proxy set for later tests.
    unsetenv("http_proxy");
    if (savedNoProxy != nullptr) {
        setenv("no_proxy", saved.c_str(), 1);
    }
    ASSERT_EQ(result, DownloadOutcome::Done);
    ASSERT_EQ(m_server.RequestCount(), 1U);
    // Through a proxy the request line carries the absolute address, not just the path.
    EXPECT_EQ(m_server.Requests()[0].Target(), "http://music.example/track.mp3");
    EXPECT_EQ(ReadWholeFile(m_file), body);
}

// A token cancelled beforehand ends the call with Cancelled before any request is sent.
TEST_F(ResumableDownloadTest, ACancelledTokenStopsBeforeAnyRequest) {
    CancellationToken cancellation;
    cancellation.Cancel();

    EXPECT_EQ(Download(m_server.Url("/s"), 0, ResumeMode::Fresh, &cancellation),
              DownloadOutcome::Cancelled);

    EXPECT_EQ(m_server.RequestCount(), 0U);
}

TEST_F(ResumableDownloadTest, CancellingAStalledDownloadEndsItQuietlyKeepingTheBytes) {
    const std::string body = MakeBody(40000, 14);
    Reply reply = FullReply(body);
    reply.cutAfterBodyBytes = 15000;
    // After 15000 bytes the server holds the connection open without sending more, so only the
    // cancellation can end the download.
    reply.stallAfterCut = true;
    m_server.Enqueue(reply);
    CancellationToken cancellation;
    // The thread waits until the reply has gone out, then cancels from outside while Download is
    // blocked; it is joined before the results are checked.
    std::thread canceller([&] {
        m_server.WaitForRepliesSent(1, kWait);
        cancellation.Cancel();
    });

    const DownloadOutcome result =
        Download(m_server.Url("/s"), 0, ResumeMode::Fresh, &cancellation);
    canceller.join();

    EXPECT_EQ(result, DownloadOutcome::Cancelled);
    // Whatever arrived before the cancellation is on the disk, ready for a resume.
    const std::string written = ReadWholeFile(m_file);
    // At most 15000 bytes, since the cancel may land before all sent bytes are read; whatever
    // arrived must be a prefix of the body.
    EXPECT_LE(written.size(), 15000U);
    EXPECT_EQ(written, body.substr(0, written.size()));
}

}  // namespace
}  // namespace melvora::download

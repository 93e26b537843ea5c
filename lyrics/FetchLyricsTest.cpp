/*
 * Runs FetchLyrics against a loopback server that answers with queued replies and records each
 * request it receives. Tests queue replies in the order the lookup asks for them and call the
 * lookup through the fixture. Each test then checks the result together with the requests the
 * server saw. Cancellation and broken replies must end the lookup with nothing and with no further
 * request.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "lyrics/FetchLyrics.h"
#include "testing/CaseName.h"
#include "testing/LoopbackServer.h"
#include "text/CodePage.h"

namespace melvora {
namespace {

using testing::PrintTo;
using testing::Reply;

using namespace literals;
using namespace std::chrono_literals;

// One candidate whose id and accesskey reappear in kDownloadTarget, so the expected download
// request shows that the first candidate's values were carried over.
const std::string kSearchBody =
    R"({"status":200,"info":"OK","errcode":200,"candidates":[{"id":"170937","accesskey":"2E7B4BC0",)"
    R"("song":"从前","duration":215000}],"ugccandidates":[]})";
// The LRC below in Base64, with a byte order mark and CR LF line ends, as the service sends it.
const std::string kDownloadBody =
    R"({"status":200,"info":"OK","charset":"utf8","fmt":"lrc","content":)"
    R"("77u/W3RpOuS7juWJjV0NClswMDowMC41MF3ku47liY3ku47liY0NClswMDowMy4xMF3mnInkuIDkuKrkuroNCg=="})";
// The lyrics of kDownloadBody after LyricsFileText: the byte order mark is dropped and each CR LF
// is turned into LF.
const std::string kFileText = "[ti:从前]\n[00:00.50]从前从前\n[00:03.10]有一个人\n";

// The blank, '&', '#' and '%' must stay inside the keyword value. kSearchTarget expects them as
// %20, %26, %23 and %25, with the Chinese characters sent as escaped UTF-8.
const Text kSongName = "从前 & #1 100%"_gbk;
const Text kFileHash = "0A3A2D6B9F1C4E8D7B6A5C4D3E2F1A0B";
const std::string kSearchTarget =
    "/search?ver=1&man=yes&client=pc&keyword=%E4%BB%8E%E5%89%8D%20%26%20%231%20100%25"
    "&hash=0A3A2D6B9F1C4E8D7B6A5C4D3E2F1A0B&timelength=0";
const std::string kDownloadTarget =
    "/download?ver=1&client=pc&id=170937&accesskey=2E7B4BC0&fmt=lrc&charset=utf8";

Reply JsonReply(std::string body) {
    return Reply::Ok(std::move(body), "application/json");
}

// A reply with a valid body but another status, so the lookup's refusal can only come from the
// status check.
Reply StatusReply(int status, std::string reason, std::string body) {
    Reply reply = JsonReply(std::move(body));
    reply.status = status;
    reply.reason = std::move(reason);
    return reply;
}

// Announces the whole body followed by blanks but sends only the body, then closes: what arrived
// is complete JSON, but the reply broke off.
Reply BrokenOffAfter(const std::string& body) {
    // Content-Length counts 64 blanks that never come. For the search body cut to 60 bytes, 124
    // bytes are announced and 60 arrive, so the length check refuses the body.
    Reply reply = JsonReply(body + std::string(64, ' '));
    reply.cutAfterBodyBytes = body.size();
    return reply;
}

// Closes the connection without a byte of reply.
Reply ClosedWithoutReply() {
    Reply reply = Reply::Raw("");
    reply.closeAfterReply = true;
    return reply;
}

class FetchLyricsTest : public ::testing::Test {
protected:
    std::optional<std::string> Fetch(const CancellationToken* cancellation = nullptr) {
        return FetchLyrics({.songName = kSongName,
                            .fileHash = kFileHash,
                            .host = m_server.HostPort(),
                            .cancellation = cancellation});
    }

    // Each recorded request as "METHOD target", in the order the server received them.
    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const auto& request : m_server.Requests()) {
            targets.push_back(request.Method() + " " + request.Target());
        }
        return targets;
    }

    testing::LoopbackServer m_server;
};

// Exactly two requests are made, and the download target carries the id and access key from the
// search reply.
TEST_F(FetchLyricsTest, SearchesThenDownloadsTheFirstCandidate) {
    m_server.Enqueue(JsonReply(kSearchBody));
    m_server.Enqueue(JsonReply(kDownloadBody));
    EXPECT_EQ(Fetch(), kFileText);
    EXPECT_EQ(Targets(),
              (std::vector<std::string>{"GET " + kSearchTarget, "GET " + kDownloadTarget}));
}

// The status text is then exactly "200", which the status check accepts just as it accepts "200 "
// followed by a reason.
TEST_F(FetchLyricsTest, AStatusLineWithoutReasonPhraseStillCounts) {
    m_server.Enqueue(Reply::Raw("HTTP/1.1 200\r\nContent-Length: " +
                                std::to_string(kSearchBody.size()) + "\r\n\r\n" + kSearchBody));
    m_server.Enqueue(JsonReply(kDownloadBody));
    EXPECT_EQ(Fetch(), kFileText);
}

// The queued download reply is never asked for: the lookup stops once the search reply has no
// candidate.
TEST_F(FetchLyricsTest, NoCandidateMeansNoDownload) {
    m_server.Enqueue(JsonReply(R"({"status":200,"info":"OK","candidates":[]})"));
    m_server.Enqueue(JsonReply(kDownloadBody));
    EXPECT_EQ(Fetch(), std::nullopt);
    EXPECT_EQ(Targets(), (std::vector<std::string>{"GET " + kSearchTarget}));
}

TEST_F(FetchLyricsTest, AnAlreadyCancelledLookupSendsNothing) {
    CancellationToken cancellation;
    cancellation.Cancel();
    m_server.Enqueue(JsonReply(kSearchBody));
    m_server.Enqueue(JsonReply(kDownloadBody));
    EXPECT_EQ(Fetch(&cancellation), std::nullopt);
    EXPECT_EQ(m_server.RequestCount(), 0U);
}

TEST_F(FetchLyricsTest, CancellingWhileTheSearchWaitsEndsTheLookup) {
    // Left alone, the search would be answered after the delay and the download would follow.
    Reply slowSearch = JsonReply(kSearchBody);
    slowSearch.delay = 10s;
    m_server.Enqueue(std::move(slowSearch));
    m_server.Enqueue(JsonReply(kDownloadBody));

    CancellationToken cancellation;
    auto lyrics = std::async(std::launch::async, [&] { return Fetch(&cancellation); });
    // Cancelling only after the server holds the search request makes this the case of a request
    // in flight, not one that was never sent.
    ASSERT_TRUE(m_server.WaitForRequests(1, 10s));
    cancellation.Cancel();
    EXPECT_EQ(lyrics.get(), std::nullopt);
    EXPECT_EQ(Targets(), (std::vector<std::string>{"GET " + kSearchTarget}));
}

struct BrokenExchange {
    const char* name;
    std::vector<Reply> replies;
    // How many requests the lookup makes before it gives up.
    std::size_t expectedRequests;
};

class BrokenExchanges : public FetchLyricsTest,
                        public ::testing::WithParamInterface<BrokenExchange> {};

TEST_P(BrokenExchanges, FindNothing) {
    const BrokenExchange& c = GetParam();
    for (const Reply& reply : c.replies) {
        m_server.Enqueue(reply);
    }
    EXPECT_EQ(Fetch(), std::nullopt);
    EXPECT_EQ(m_server.RequestCount(), c.expectedRequests);
}

// Each row ends the lookup at a different step: a non-200 status, unparsable or cut JSON, or a
// body shorter than its Content-Length even when its JSON is whole. Others send no reply at all or
// undecodable content. The last holds only a byte order mark, which LyricsFileText turns into an
// empty text that the lookup refuses.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenExchanges,
    ::testing::Values(
        BrokenExchange{"SearchNotFound", {StatusReply(404, "Not Found", kSearchBody)}, 1},
        BrokenExchange{
            "SearchServerError", {StatusReply(500, "Internal Server Error", kSearchBody)}, 1},
        BrokenExchange{"SearchNotJson", {Reply::Ok("<html>busy</html>")}, 1},
        BrokenExchange{"SearchCutShort", {BrokenOffAfter(kSearchBody.substr(0, 60))}, 1},
        BrokenExchange{"SearchBrokenOffAfterItsJson", {BrokenOffAfter(kSearchBody)}, 1},
        BrokenExchange{"SearchConnectionClosed", {ClosedWithoutReply()}, 1},
        BrokenExchange{"DownloadNotFound",
                       {JsonReply(kSearchBody), StatusReply(404, "Not Found", kDownloadBody)},
                       2},
        BrokenExchange{"DownloadNotJson", {JsonReply(kSearchBody), Reply::Ok("[00:01.00]a")}, 2},
        BrokenExchange{"DownloadBrokenOffAfterItsJson",
                       {JsonReply(kSearchBody), BrokenOffAfter(kDownloadBody)},
                       2},
        BrokenExchange{"DownloadContentNotBase64",
                       {JsonReply(kSearchBody), JsonReply(R"({"content":"[00:01.00]a"})")},
                       2},
        BrokenExchange{
            "DownloadContentEmpty", {JsonReply(kSearchBody), JsonReply(R"({"content":""})")}, 2},
        BrokenExchange{"DownloadOnlyAByteOrderMark",
                       {JsonReply(kSearchBody), JsonReply(R"({"content":"77u/"})")},
                       2}),
    testing::CaseName());

}  // namespace
}  // namespace melvora

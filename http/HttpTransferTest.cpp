// The transfer handing a reply over as it arrives, against a real server on the loopback
// interface: the head first, the body in pieces, redirects followed or refused, and the ways the
// receiver and a cancellation end it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "http/HttpTransfer.h"
#include "testing/LoopbackServer.h"

namespace melvora {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;
using testing::Reply;

// Everything the routines were handed, in order.
struct Received {
    // One entry per call of the head routine, so its size tells how often the head was handed over
    // and its values give each head's status.
    std::vector<long> headStatuses;
    // Kept in step with headStatuses; an entry is nullopt when that head had no Content-Length
    // line.
    std::vector<std::optional<std::string>> contentLengths;
    // One entry per call of the body routine, in order; it both bounds each piece against the
    // block size and counts pieces for the refusal in the body routine.
    std::vector<std::size_t> pieceSizes;
    std::string body;
    // Set once any body piece arrives while no head has yet been handed over.
    bool bodyBeforeHead = false;
};

// Each test gets a fresh server and a fresh Received; the server answers requests with its queued
// replies in the order they were enqueued.
class HttpTransferTest : public ::testing::Test {
protected:
    // A GET of `path` on the loopback server, straight to it, with one header line of ours.
    void SetUp(HttpTransfer& transfer, const std::string& path) {
        // An ASSERT in a void helper returns from the helper only; the test is marked failed but
        // runs on.
        ASSERT_TRUE(transfer.IsOpen());
        // An empty proxy connects directly, so proxies set in the environment cannot divert
        // requests meant for the loopback server.
        ASSERT_TRUE(transfer.SetProxy(""));
        // With sendBody false the empty body is not sent and no Content-Length goes out.
        ASSERT_TRUE(transfer.SetRequest(m_server.Url(path), "GET", {}, false));
        ASSERT_TRUE(transfer.SetHeaderLines({"X-Ours: 1"}));
    }

    // Streams into m_received; the routines answer `takeHead` and, for the first `bodyPieces`
    // pieces, true.
    void Stream(HttpTransfer& transfer, bool takeHead = true, std::size_t bodyPieces = SIZE_MAX) {
        // Both routines write into m_received through this, on the thread that calls Perform.
        transfer.StreamReply(
            [this, takeHead](const ReceivedHead& head) {
                m_received.headStatuses.push_back(head.statusCode);
                const auto length = head.LastValue("Content-Length");
                // Stored as its own text, or nullopt when the head has no such line.
                m_received.contentLengths.emplace_back(length ? std::optional<std::string>(*length)
                                                              : std::nullopt);
                return takeHead;
            },
            [this, bodyPieces](std::string_view bytes) {
                // Or-assigned so that the flag, once set, stays set for the rest of the exchange.
                m_received.bodyBeforeHead |= m_received.headStatuses.empty();
                m_received.pieceSizes.push_back(bytes.size());
                m_received.body.append(bytes);
                // The count includes this piece: with bodyPieces 1 the first piece answers true (1
                // <= 1) and the second false (2 <= 1), so the transfer stops after two pieces; the
                // default SIZE_MAX never refuses.
                return m_received.pieceSizes.size() <= bodyPieces;
            });
    }

    LoopbackServer m_server;
    Received m_received;
};

TEST_F(HttpTransferTest, HandsOverTheHeadThenTheBodyInPiecesOfAtMostTheBlockSize) {
    std::string body(100000, '\0');
    // Every byte is i * 7 cut to a char, a pattern with zero bytes that repeats every 256 bytes,
    // so a lost, doubled or reordered piece changes the comparison below.
    for (std::size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<char>(i * 7);
    }
    m_server.Enqueue(Reply::Ok(body));
    HttpTransfer transfer;
    SetUp(transfer, "/song.mp3");
    // 100000 bytes in blocks of at most 10240 need at least 10 pieces.
    ASSERT_TRUE(transfer.SetReceiveBlockSize(10240));
    Stream(transfer);

    const TransferResult result = transfer.Perform();

    EXPECT_EQ(result.failure, std::nullopt);
    EXPECT_EQ(result.statusCode, 200);
    // The body routine took the body, so nothing is gathered into the result.
    EXPECT_TRUE(result.body.empty());
    EXPECT_EQ(m_received.headStatuses, std::vector<long>{200});
    // The optional compares equal to the text only when it holds that value.
    EXPECT_EQ(m_received.contentLengths.at(0), "100000");
    EXPECT_FALSE(m_received.bodyBeforeHead);
    EXPECT_EQ(m_received.body, body);
    for (const std::size_t size : m_received.pieceSizes) {
        EXPECT_LE(size, 10240U);
    }
    ASSERT_EQ(m_server.RequestCount(), 1U);
    // The header lines set in SetUp reach the server.
    EXPECT_EQ(m_server.Requests()[0].Header("X-Ours"), "1");
}

TEST_F(HttpTransferTest, ARefusedHeadEndsTheTransferBeforeAnyBody) {
    m_server.Enqueue(Reply::Ok(std::string(50000, 'x')));
    HttpTransfer transfer;
    SetUp(transfer, "/");
    Stream(transfer, /*takeHead=*/false);

    const TransferResult result = transfer.Perform();

    // The refused head ends the transfer even though all 50000 bytes were queued.
    EXPECT_EQ(result.failure, TransferFailure::StoppedByReceiver);
    EXPECT_EQ(m_received.headStatuses, std::vector<long>{200});
    EXPECT_TRUE(m_received.pieceSizes.empty());
}

TEST_F(HttpTransferTest, ARefusedBodyPieceEndsTheTransfer) {
    m_server.Enqueue(Reply::Ok(std::string(200000, 'x')));
    HttpTransfer transfer;
    SetUp(transfer, "/");
    ASSERT_TRUE(transfer.SetReceiveBlockSize(10240));
    Stream(transfer, true, /*bodyPieces=*/1);

    const TransferResult result = transfer.Perform();

    EXPECT_EQ(result.failure, TransferFailure::StoppedByReceiver);
    // With bodyPieces 1 the second piece is the refused one, and no third follows it.
    EXPECT_EQ(m_received.pieceSizes.size(), 2U);
    // At most two pieces of 10240 bytes, 20480 in all, can have arrived.
    EXPECT_LT(m_received.body.size(), 200000U);
}

TEST_F(HttpTransferTest, FollowedRedirectsKeepTheHeaderLinesAndOnlyTheLastHeadIsHandedOver) {
    // An absolute redirect, then a relative one that is resolved against the current address.
    m_server.Enqueue(Reply::Redirect(302, m_server.Url("/second")));
    m_server.Enqueue(Reply::Redirect(301, "/third"));
    m_server.Enqueue(Reply::Ok("done"));
    HttpTransfer transfer;
    SetUp(transfer, "/first");
    ASSERT_TRUE(transfer.FollowRedirects(10));
    Stream(transfer);

    const TransferResult result = transfer.Perform();

    EXPECT_EQ(result.failure, std::nullopt);
    // The two redirect heads are passed over; only the final 200 is handed over.
    EXPECT_EQ(m_received.headStatuses, std::vector<long>{200});
    EXPECT_EQ(m_received.body, "done");
    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[1].Target(), "/second");
    EXPECT_EQ(requests[2].Target(), "/third");
    for (const auto& request : requests) {
        EXPECT_EQ(request.Method(), "GET");
        EXPECT_EQ(request.Header("X-Ours"), "1");
    }
}

// Run with 10 and with 11 redirects, the limit and one beyond it.
class RedirectLimitTest : public HttpTransferTest, public ::testing::WithParamInterface<int> {};

TEST_P(RedirectLimitTest, TakesTenRedirectsAndNoMore) {
    const int redirects = GetParam();
    // Each reply sends the request on to the next hop: /hop0 to /hop1, and so on.
    for (int hop = 0; hop < redirects; ++hop) {
        m_server.Enqueue(Reply::Redirect(302, "/hop" + std::to_string(hop + 1)));
    }
    m_server.Enqueue(Reply::Ok("end"));
    HttpTransfer transfer;
    SetUp(transfer, "/hop0");
    ASSERT_TRUE(transfer.FollowRedirects(10));
    Stream(transfer);

    const TransferResult result = transfer.Perform();

    // Ten redirects mean eleven requests, the last answered by the Ok reply.
    if (redirects <= 10) {
        EXPECT_EQ(result.failure, std::nullopt);
        EXPECT_EQ(m_received.body, "end");
    } else {
        // The eleventh redirect exceeds the limit, so the transfer ends before any final reply and
        // no head is handed over.
        EXPECT_EQ(result.failure, TransferFailure::ReplyBrokenOff);
        EXPECT_TRUE(m_received.headStatuses.empty());
        // The first request plus ten followed hops; the queued Ok reply is never asked for.
        EXPECT_EQ(m_server.RequestCount(), 11U);
    }
}

INSTANTIATE_TEST_SUITE_P(Hops, RedirectLimitTest, ::testing::Values(10, 11));

TEST_F(HttpTransferTest, ARedirectAwayFromHttpIsNeverTaken) {
    m_server.Enqueue(Reply::Redirect(302, "file:///etc/passwd"));
    HttpTransfer transfer;
    SetUp(transfer, "/");
    ASSERT_TRUE(transfer.FollowRedirects(10));
    Stream(transfer);

    const TransferResult result = transfer.Perform();

    ASSERT_TRUE(result.failure.has_value());
    // The transfer itself refuses the redirect; the routines never ended it.
    EXPECT_NE(result.failure, TransferFailure::StoppedByReceiver);
    EXPECT_TRUE(m_received.headStatuses.empty());
    EXPECT_TRUE(m_received.body.empty());
}

TEST_F(HttpTransferTest, WithoutFollowingARedirectsHeadIsTheReply) {
    m_server.Enqueue(Reply::Redirect(302, "/elsewhere"));
    HttpTransfer transfer;
    SetUp(transfer, "/");
    ASSERT_TRUE(transfer.DisableRedirects());
    Stream(transfer);

    const TransferResult result = transfer.Perform();

    EXPECT_EQ(result.failure, std::nullopt);
    // The redirect's own head is the final reply, and one request is made.
    EXPECT_EQ(m_received.headStatuses, std::vector<long>{302});
    EXPECT_EQ(m_server.RequestCount(), 1U);
}

TEST_F(HttpTransferTest, InterimRepliesArePassedOver) {
    m_server.Enqueue(
        Reply::Raw("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi"));
    HttpTransfer transfer;
    SetUp(transfer, "/");
    Stream(transfer);

    const TransferResult result = transfer.Perform();

    EXPECT_EQ(result.failure, std::nullopt);
    EXPECT_EQ(m_received.headStatuses, std::vector<long>{200});
    EXPECT_EQ(m_received.contentLengths.at(0), "2");
    EXPECT_EQ(m_received.body, "hi");
}

struct UnfollowedRedirectCase {
    const char* name;
    const char* body;
};

class UnfollowedRedirectTest : public HttpTransferTest,
                               public ::testing::WithParamInterface<UnfollowedRedirectCase> {};

// A Location line without a value is one no redirect can follow: its reply is the final one,
// handed over before its body or, without a body, at the end.
TEST_P(UnfollowedRedirectTest, IsHandedOverOnce) {
    // A Location line with an empty value.
    Reply reply = Reply::Redirect(302, "");
    reply.body = GetParam().body;
    m_server.Enqueue(reply);
    HttpTransfer transfer;
    SetUp(transfer, "/");
    ASSERT_TRUE(transfer.FollowRedirects(10));
    Stream(transfer);

    const TransferResult result = transfer.Perform();

    EXPECT_EQ(result.failure, std::nullopt);
    EXPECT_EQ(m_received.headStatuses, std::vector<long>{302});
    // With a body the head comes before it; without one it is handed over when the exchange
    // completes.
    EXPECT_FALSE(m_received.bodyBeforeHead);
    EXPECT_EQ(m_received.body, GetParam().body);
    EXPECT_EQ(m_server.RequestCount(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Bodies, UnfollowedRedirectTest,
                         ::testing::Values(UnfollowedRedirectCase{"WithABody", "moved"},
                                           UnfollowedRedirectCase{"WithoutABody", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpTransferTest, ACancellationEndsAStalledTransferAtOnce) {
    Reply reply = Reply::Ok(std::string(40000, 'x'));
    // The server is told to stop after 15000 of the 40000 body bytes and then stall, so the
    // transfer waits on a silent connection.
    reply.cutAfterBodyBytes = 15000;
    reply.stallAfterCut = true;
    m_server.Enqueue(reply);
    CancellationToken cancellation;
    HttpTransfer transfer;
    SetUp(transfer, "/");
    // Stall time-outs far beyond the test's own, so only the cancellation can end it.
    ASSERT_TRUE(
        transfer.SetConnectAndStallTimeouts(std::chrono::seconds(600), std::chrono::seconds(600)));
    ASSERT_TRUE(transfer.SetCancellation(&cancellation));
    Stream(transfer);
    // While Perform blocks this thread, the canceller waits up to 10 seconds for the server to
    // report one reply sent, then cancels.
    std::thread canceller([&] {
        m_server.WaitForRepliesSent(1, 10s);
        cancellation.Cancel();
    });

    const TransferResult result = transfer.Perform();
    // Joined only after Perform returns, so the thread finishes before the token and the transfer
    // it refers to go out of scope.
    canceller.join();

    // However far the reply had got when the sockets were shut down.
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.failure.has_value());
    // No more than the 15000 bytes the server sent can have been handed over.
    EXPECT_LE(m_received.body.size(), 15000U);
}

// The loopback server stands in for the proxy that the environment names for https: a tunnel is
// asked for with the agent text, and the proxy's refusal ends the transfer.
TEST_F(HttpTransferTest, TheSystemProxyIsAskedForATunnelWithTheAgentText) {
    Reply refusal;
    refusal.status = 403;
    refusal.reason = "Forbidden";
    m_server.Enqueue(refusal);
    // Saved as a copy, because setenv and unsetenv may invalidate the pointer getenv returned.
    const char* savedNoProxy = getenv("no_proxy");
    const std::string saved = savedNoProxy != nullptr ? savedNoProxy : "";
    setenv("https_proxy", m_server.Url("").c_str(), 1);
    // Both spellings are removed so that no no_proxy entry can exempt the requested host.
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    HttpTransfer transfer;
    // No SetUp here, because its SetProxy("") would connect directly and bypass the environment's
    // proxy.
    ASSERT_TRUE(transfer.SetRequest("https://music.example/track.mp3", "GET", {}, false));
    ASSERT_TRUE(transfer.SetHeaderLines({"User-Agent: for the server"}));
    ASSERT_TRUE(transfer.UseSystemProxy("Agent12345"));
    Stream(transfer);

    const TransferResult result = transfer.Perform();

    // The environment is restored before the assertions, so a failing ASSERT below cannot skip it.
    unsetenv("https_proxy");
    if (savedNoProxy != nullptr) {
        setenv("no_proxy", saved.c_str(), 1);
    }
    EXPECT_TRUE(result.failure.has_value());
    EXPECT_TRUE(m_received.headStatuses.empty());
    ASSERT_EQ(m_server.RequestCount(), 1U);
    const auto request = m_server.Requests()[0];
    // The tunnel is asked for the host at 443, the https default port.
    EXPECT_EQ(request.requestLine, "CONNECT music.example:443 HTTP/1.1");
    // The CONNECT carries the agent text, not the User-Agent header line meant for the server.
    EXPECT_EQ(request.Header("User-Agent"), "Agent12345");
}

}  // namespace
}  // namespace melvora

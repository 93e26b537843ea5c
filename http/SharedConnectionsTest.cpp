// Every transfer of the process shares name lookups and connections: requests to one host go
// over one connection, one after the other, from any thread, and nothing else carries over.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "http/HttpFetch.h"
#include "http/HttpTransfer.h"
#include "testing/LoopbackServer.h"

namespace melvora {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;
using testing::RecordedRequest;
using testing::Reply;

TEST(SharedConnectionsTest, RequestsOneAfterTheOtherGoOverOneConnectionWithTheSameBytes) {
    LoopbackServer server;
    const Text url(server.Url("/yy/index.php?r=play/getdata&hash=A"));
    for (int i = 0; i < 3; ++i) {
        server.Enqueue(Reply::Ok("reply " + std::to_string(i)));
        EXPECT_EQ(HttpFetch({.url = url}), Text("reply " + std::to_string(i)));
    }
    EXPECT_EQ(server.ConnectionCount(), 1);
    const std::vector<RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[1].raw, requests[0].raw);
    EXPECT_EQ(requests[2].raw, requests[0].raw);
}

TEST(SharedConnectionsTest, CookiesOfOneReplyNeverReachTheNextRequest) {
    LoopbackServer server;
    Reply withCookie = Reply::Ok("first");
    withCookie.headers = {{"Set-Cookie", "session=secret; Path=/"}};
    server.Enqueue(withCookie);
    server.Enqueue(Reply::Ok("second"));
    EXPECT_EQ(HttpFetch({.url = Text(server.Url("/a"))}), Text("first"));
    EXPECT_EQ(HttpFetch({.url = Text(server.Url("/a"))}), Text("second"));
    const std::vector<RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[1].Header("Cookie"), std::nullopt);
    EXPECT_EQ(server.ConnectionCount(), 1);
}

// The cancelled request sat on a connection an earlier request had opened; the cancellation
// must reach it, and the next request must not inherit the broken connection.
TEST(SharedConnectionsTest, ACancelledRequestOnAReusedConnectionEndsAndTheNextOneWorks) {
    // Answered by path rather than from a script: a reply taken from a script by the silent
    // request's connection thread could otherwise race with the next request's.
    LoopbackServer server([](const RecordedRequest& request) {
        return request.Target() == "/silent" ? Reply::Silence() : Reply::Ok(request.Target());
    });
    ASSERT_EQ(HttpFetch({.url = Text(server.Url("/warm"))}), Text("/warm"));

    CancellationToken cancellation;
    HttpFetchVariables variables;
    std::thread request([&] {
        HttpFetch({.url = Text(server.Url("/silent")),
                   .timeoutSeconds = 600,
                   .cancellation = &cancellation},
                  variables);
    });
    ASSERT_TRUE(server.WaitForRequests(2, 10s));
    cancellation.Cancel();
    request.join();
    EXPECT_TRUE(variables.rawBody.empty());
    EXPECT_NE(variables.statusText, Text("200 OK"));

    EXPECT_EQ(HttpFetch({.url = Text(server.Url("/after"))}), Text("/after"));
    EXPECT_EQ(server.ConnectionCount(), 2);
}

// The search thread fetches while the download thread streams, both through the shared cache.
TEST(SharedConnectionsTest, TwoThreadsShareTheCacheAtOnce) {
    constexpr int kRounds = 40;
    const std::string track(100000, 't');
    LoopbackServer server([&track](const RecordedRequest& request) {
        return request.Target() == "/track" ? Reply::Ok(track, "audio/mpeg")
                                            : Reply::Ok("play data");
    });
    int fetched = 0;
    int streamed = 0;
    std::thread search([&] {
        for (int i = 0; i < kRounds; ++i) {
            fetched += HttpFetch({.url = Text(server.Url("/data"))}) == Text("play data") ? 1 : 0;
        }
    });
    std::thread download([&] {
        for (int i = 0; i < kRounds; ++i) {
            HttpTransfer transfer;
            std::size_t bytes = 0;
            transfer.SetRequest(server.Url("/track"), "GET", {}, false);
            transfer.StreamReply({}, [&bytes](std::string_view piece) {
                bytes += piece.size();
                return true;
            });
            const TransferResult result = transfer.Perform();
            streamed += !result.failure && bytes == track.size() ? 1 : 0;
        }
    });
    search.join();
    download.join();
    EXPECT_EQ(fetched, kRounds);
    EXPECT_EQ(streamed, kRounds);
    // Each thread keeps reusing a connection; only the moments both want one at once open more.
    EXPECT_LT(server.ConnectionCount(), kRounds);
}

}  // namespace
}  // namespace melvora

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/HttpFetch.h"
#include "search/FallbackUrls.h"
#include "testing/LoopbackServer.h"

namespace melvora {
namespace {

constexpr const char* kHash = "E4000000000000000000000000000000";
constexpr const char* kDeviceId = "0123456789abcdef0123456789abcdef";
constexpr const char* kMobileUserAgent =
    "User-Agent: Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 "
    "(KHTML, like Gecko) Version/16.6 Mobile/15E148 Safari/604.1";

TEST(FallbackUrls, SongInfoAsksForThePlayInfoOfTheHashAsTheDevice) {
    EXPECT_EQ(SongInfoUrl(Endpoints(), kHash, kDeviceId),
              Text("http://m.kugou.com/app/i/getSongInfo.php?cmd=playInfo&hash=") + kHash +
                  "&dfid=-&mid=" + kDeviceId + "&platid=4");
    Endpoints local;
    local.songInfoHost = "127.0.0.1:8080";
    EXPECT_TRUE(SongInfoUrl(local, kHash, kDeviceId)
                    .view()
                    .starts_with("http://127.0.0.1:8080/app/i/getSongInfo.php?"));
}

TEST(FallbackUrls, TrackerCarriesTheKeyOfTheHashAsSent) {
    // md5("E4000000000000000000000000000000kgcloud"), worked out apart from our code.
    EXPECT_EQ(TrackerKey(kHash), "308c0c03f7853054350b75947777304d");
    EXPECT_EQ(TrackerUrl(Endpoints(), kHash),
              Text("http://trackercdn.kugou.com/i/?cmd=4&hash=") + kHash +
                  "&key=308c0c03f7853054350b75947777304d&pid=1&forceDown=0&vip=1");
    // The key follows the hash's letter case exactly as it goes out.
    EXPECT_NE(TrackerKey("e4000000000000000000000000000000"), TrackerKey(kHash));
    Endpoints local;
    local.trackerHost = "127.0.0.1:9";
    EXPECT_TRUE(TrackerUrl(local, kHash).view().starts_with("http://127.0.0.1:9/i/?cmd=4&"));
}

// The engine adds its own User-Agent unless the caller's lines carry one: the song info must
// see the phone's, once, with the Referer and the device cookie, and the other defaults as usual.
TEST(FallbackUrls, SongInfoHeadersGoOutInPlaceOfTheDesktopUserAgent) {
    testing::LoopbackServer server;
    server.Enqueue(testing::Reply::Ok("{}", "application/json"));
    Endpoints endpoints;
    endpoints.songInfoHost = server.HostPort();
    HttpFetch({.url = SongInfoUrl(endpoints, kHash, kDeviceId),
               .extraHeaders = SongInfoHeaders(kDeviceId)});

    const std::vector<testing::RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].requestLine,
              std::string("GET /app/i/getSongInfo.php?cmd=playInfo&hash=") + kHash +
                  "&dfid=-&mid=" + kDeviceId + "&platid=4 HTTP/1.1");
    const std::vector<std::string> expected = {"Host: " + server.HostPort(),
                                               kMobileUserAgent,
                                               "Referer: http://m.kugou.com/",
                                               std::string("Cookie: kg_mid=") + kDeviceId,
                                               "Accept: text/html, application/xhtml+xml, */*",
                                               "Accept-Encoding: gbk, GB2312",
                                               "Accept-Language: zh-cn",
                                               "Content-Type: application/x-www-form-urlencoded",
                                               "Cache-Control: no-cache"};
    EXPECT_EQ(requests[0].headerLines, expected);
}

}  // namespace
}  // namespace melvora

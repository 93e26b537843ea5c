#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "search/FallbackPlayAddress.h"
#include "testing/CaseName.h"
#include "testing/fake_service/FakeCatalogue.h"
#include "testing/fake_service/FakeFallbackReplies.h"
#include "testing/fake_service/FakeMusicService.h"
#include "text/CodePage.h"

namespace melvora {
namespace {

using namespace std::chrono_literals;
using testing::FakeMusicService;
using testing::HttpRequestHead;

constexpr std::string_view kDeviceId = "00112233445566778899aabbccddeeff";

enum class Source { SongInfo, Tracker };

struct ChainCase {
    const char* name;
    std::string fileHash;
    bool served;
    // The sources asked, in order.
    std::vector<Source> asked;
};
using testing::PrintTo;

class FallbackPlayAddressTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_service.Start());
        m_endpoints.songInfoHost = m_service.HostAndPort();
        m_endpoints.trackerHost = m_service.HostAndPort();
    }

    Text Resolve(const std::string& fileHash, std::chrono::milliseconds pause = 10ms) {
        return ResolveFallbackPlayAddress({.fileHash = Text(fileHash),
                                           .deviceId = std::string(kDeviceId),
                                           .tooFrequentPause = pause},
                                          m_endpoints, m_cancellation);
    }

    Text MediaAddress(const std::string& fileHash) const {
        return Text("http://" + m_service.HostAndPort() + "/media/" + fileHash + ".mp3");
    }

    // The request targets each source must see for `fileHash`.
    static std::string TargetOf(Source source, const std::string& fileHash) {
        if (source == Source::SongInfo) {
            return "/app/i/getSongInfo.php?cmd=playInfo&hash=" + fileHash +
                   "&dfid=-&mid=" + std::string(kDeviceId) + "&platid=4";
        }
        return "/i/?cmd=4&hash=" + fileHash + "&key=" + testing::TrackerKeyFor(fileHash) +
               "&pid=1&forceDown=0&vip=1";
    }

    void ExpectAsked(const std::string& fileHash, const std::vector<Source>& sources) const {
        const std::vector<HttpRequestHead> requests = m_service.Requests();
        ASSERT_EQ(requests.size(), sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            EXPECT_EQ(requests[i].method, "GET");
            EXPECT_EQ(requests[i].target, TargetOf(sources[i], fileHash)) << "request " << i;
            if (sources[i] == Source::SongInfo) {
                EXPECT_NE(requests[i].headerLines.find(
                              "\r\nCookie: kg_mid=" + std::string(kDeviceId) + "\r\n"),
                          std::string::npos)
                    << requests[i].headerLines;
            }
        }
    }

    FakeMusicService m_service;
    Endpoints m_endpoints;
    CancellationToken m_cancellation;
};

class FallbackChainCases : public FallbackPlayAddressTest,
                           public ::testing::WithParamInterface<ChainCase> {};

TEST_P(FallbackChainCases, AsksInOrderAndStopsAtTheFirstAddress) {
    const ChainCase& row = GetParam();
    EXPECT_EQ(Resolve(row.fileHash), row.served ? MediaAddress(row.fileHash) : Text());
    ExpectAsked(row.fileHash, row.asked);
}

const std::vector<Source> kSongInfoOnly = {Source::SongInfo};
const std::vector<Source> kBoth = {Source::SongInfo, Source::Tracker};

INSTANTIATE_TEST_SUITE_P(
    Table, FallbackChainCases,
    ::testing::Values(
        // The tracker would serve these too: it is never asked.
        ChainCase{"songInfoUrl", std::string(testing::kSongInfoHash), true, kSongInfoOnly},
        ChainCase{"ordinaryHit", testing::FakeHitsFor(testing::kDemoKeyword)[2].fileHash, true,
                  kSongInfoOnly},
        ChainCase{"songInfoBackup", std::string(testing::kBackupUrlHash), true, kSongInfoOnly},
        ChainCase{"tracker", std::string(testing::kTrackerHash), true, kBoth},
        ChainCase{"tooFrequentThenServed",
                  std::string(testing::kTooFrequentHash),
                  true,
                  {Source::SongInfo, Source::SongInfo}},
        ChainCase{"notJsonAnywhere", std::string(testing::kNotJsonHash), false, kBoth},
        ChainCase{"truncatedAnywhere", std::string(testing::kTruncatedHash), false, kBoth},
        ChainCase{"servedByNone", std::string(testing::kRefusedHash), false, kBoth},
        ChainCase{"emptyHash", "", false, {}},
        ChainCase{"hashThatWouldChangeTheQuery", "E4000000&hash=1", false, {}}),
    testing::CaseName());

TEST_F(FallbackPlayAddressTest, WaitsASecondBeforeAskingAgainByDefault) {
    EXPECT_EQ(FallbackLookup().tooFrequentPause, 1s);
}

TEST_F(FallbackPlayAddressTest, ACancellationEndsThePauseAtOnceAndAsksNoMore) {
    const std::string hash(testing::kTooFrequentHash);
    // A pause far longer than the test may take: only the cancellation can end it.
    std::future<Text> resolved = std::async(std::launch::async, [&] { return Resolve(hash, 1h); });
    ASSERT_TRUE(m_service.WaitForRepliesSent(1, 30s));
    // Leaves the client time to read the "too frequent" reply and start its pause.
    std::this_thread::sleep_for(50ms);
    m_cancellation.Cancel();
    ASSERT_EQ(resolved.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(resolved.get(), Text());
    ExpectAsked(hash, kSongInfoOnly);
}

TEST_F(FallbackPlayAddressTest, AlreadyCancelledAsksNothing) {
    m_cancellation.Cancel();
    EXPECT_EQ(Resolve(std::string(testing::kSongInfoHash)), Text());
    EXPECT_TRUE(m_service.Requests().empty());
}

TEST_F(FallbackPlayAddressTest, TheShortFormAsksTheSameWay) {
    const std::string hash(testing::kBackupUrlHash);
    EXPECT_EQ(ResolveFallbackPlayAddress(Text(hash), m_endpoints, kDeviceId, m_cancellation),
              MediaAddress(hash));
    ExpectAsked(hash, kSongInfoOnly);
}

}  // namespace
}  // namespace melvora

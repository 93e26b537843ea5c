// The fake service's own behaviour, checked over a raw socket so that no client of ours decides
// what is seen: byte ranges, the misbehaviour knobs and the reply shapes the search relies on.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <nlohmann/json.hpp>
#include <string>

#include "testing/fake_service/FakeCatalogue.h"
#include "testing/fake_service/FakeFallbackReplies.h"
#include "testing/fake_service/FakeMusicService.h"
#include "text/Base64.h"
#include "text/FileDescriptor.h"

namespace melvora::testing {
namespace {

struct RawReply {
    std::string head;
    std::string body;
};

class FakeMusicServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_service.Start()); }

    RawReply Get(const std::string& target, const std::string& extraHeaders = "") {
        return Exchange("GET " + target + " HTTP/1.1", extraHeaders);
    }

    // Sends one request and reads until the service closes the connection.
    RawReply Exchange(const std::string& requestLine, const std::string& extraHeaders) {
        const FileDescriptor fd = Connect();
        Send(fd, requestLine, extraHeaders);
        std::string received;
        char buffer[8192];
        for (ssize_t got; (got = ::recv(fd.Get(), buffer, sizeof buffer, 0)) > 0;) {
            received.append(buffer, static_cast<size_t>(got));
        }
        const size_t headEnd = received.find("\r\n\r\n");
        if (headEnd == std::string::npos) {
            return {received, {}};
        }
        return {received.substr(0, headEnd + 2), received.substr(headEnd + 4)};
    }

    // A connection whose reads give up after a while, so a reply that never comes fails the
    // test instead of hanging it.
    FileDescriptor Connect() const {
        FileDescriptor fd(::socket(AF_INET, SOCK_STREAM, 0));
        const timeval limit{.tv_sec = 30, .tv_usec = 0};
        ::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_service.Port());
        EXPECT_EQ(::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
                  0);
        return fd;
    }

    static void Send(const FileDescriptor& fd, const std::string& requestLine,
                     const std::string& extraHeaders) {
        const std::string request = requestLine + "\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
        EXPECT_EQ(::send(fd.Get(), request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size()));
    }

    // Reads one reply of a connection that stays open: the head, then Content-Length bytes.
    static RawReply ReadOneReply(const FileDescriptor& fd) {
        std::string received;
        char byte = 0;
        while (!received.ends_with("\r\n\r\n") && ::recv(fd.Get(), &byte, 1, 0) == 1) {
            received.push_back(byte);
        }
        constexpr std::string_view kLength = "Content-Length: ";
        const size_t at = received.find(kLength);
        std::string body(
            at == std::string::npos ? 0 : std::stoul(received.substr(at + kLength.size())), '\0');
        for (size_t got = 0; got < body.size();) {
            const ssize_t more = ::recv(fd.Get(), body.data() + got, body.size() - got, 0);
            if (more <= 0) {
                body.resize(got);
                break;
            }
            got += static_cast<size_t>(more);
        }
        return {received.substr(0, received.empty() ? 0 : received.size() - 2), body};
    }

    // The body of a GET of `target`, parsed; a discarded value when it is not JSON.
    nlohmann::json JsonAt(const std::string& target) {
        return nlohmann::json::parse(Get(target).body, nullptr, false);
    }

    std::string MediaAddress(std::string_view fileHash) const {
        return "http://" + m_service.HostAndPort() + "/media/" + std::string(fileHash) + ".mp3";
    }

    FakeMusicService m_service;
};

TEST_F(FakeMusicServiceTest, ServesTheWholeTrackWithItsLength) {
    const RawReply reply = Get("/media/ABC.mp3");
    EXPECT_TRUE(reply.head.starts_with("HTTP/1.1 200 OK\r\n")) << reply.head;
    EXPECT_NE(reply.head.find("Content-Length: " + std::to_string(m_service.MediaBytes().size())),
              std::string::npos);
    EXPECT_EQ(reply.body, m_service.MediaBytes());
    // An MP3 frame sync or an ID3 tag at the start: real audio, not a placeholder.
    ASSERT_GE(reply.body.size(), 2U);
    EXPECT_TRUE(reply.body.starts_with("ID3") ||
                (static_cast<unsigned char>(reply.body[0]) == 0xFF &&
                 (static_cast<unsigned char>(reply.body[1]) & 0xE0) == 0xE0));
}

TEST_F(FakeMusicServiceTest, AnswersAnOpenRangeWithPartialContent) {
    const std::string& media = m_service.MediaBytes();
    const RawReply reply = Get("/media/ABC.mp3", "Range: bytes=100-\r\n");
    EXPECT_TRUE(reply.head.starts_with("HTTP/1.1 206 Partial Content\r\n")) << reply.head;
    EXPECT_NE(reply.head.find("Content-Range: bytes 100-" + std::to_string(media.size() - 1) + "/" +
                              std::to_string(media.size()) + "\r\n"),
              std::string::npos)
        << reply.head;
    EXPECT_EQ(reply.body, media.substr(100));
}

TEST_F(FakeMusicServiceTest, AnswersARangeFromTheEndWith416) {
    const std::string size = std::to_string(m_service.MediaBytes().size());
    const RawReply reply = Get("/media/ABC.mp3", "Range: bytes=" + size + "-\r\n");
    EXPECT_TRUE(reply.head.starts_with("HTTP/1.1 416 ")) << reply.head;
    EXPECT_NE(reply.head.find("Content-Range: bytes */" + size + "\r\n"), std::string::npos);
    EXPECT_TRUE(reply.body.empty());
}

TEST_F(FakeMusicServiceTest, IgnoresTheRangeWhenAskedTo) {
    m_service.SetKnobs({.ignoreRange = true});
    const RawReply reply = Get("/media/ABC.mp3", "Range: bytes=100-\r\n");
    EXPECT_TRUE(reply.head.starts_with("HTTP/1.1 200 OK\r\n")) << reply.head;
    EXPECT_EQ(reply.body, m_service.MediaBytes());
}

TEST_F(FakeMusicServiceTest, ClosesEveryConnectionAfterOneReplyEvenWhenAskedToKeepIt) {
    // Get reads until the service closes, so a kept connection would never return.
    const RawReply reply = Get("/media/ABC.mp3", "Connection: keep-alive\r\n");
    EXPECT_TRUE(reply.head.starts_with(
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_service.MediaBytes().size()) +
        "\r\nConnection: close\r\n"))
        << reply.head;
    EXPECT_EQ(reply.body, m_service.MediaBytes());
}

TEST_F(FakeMusicServiceTest, AnswersHeadWithTheLengthOfTheBodyItLeavesOut) {
    const RawReply reply = Exchange("HEAD /media/ABC.mp3 HTTP/1.1", "");
    EXPECT_TRUE(reply.head.starts_with("HTTP/1.1 200 OK\r\n")) << reply.head;
    EXPECT_NE(reply.head.find("Content-Length: " + std::to_string(m_service.MediaBytes().size())),
              std::string::npos)
        << reply.head;
    EXPECT_TRUE(reply.body.empty());
    ASSERT_EQ(m_service.Requests().size(), 1U);
    EXPECT_EQ(m_service.Requests()[0].method, "HEAD");
}

TEST_F(FakeMusicServiceTest, ClosesWithoutAReplyOnARequestLineWithoutTarget) {
    const RawReply reply = Exchange("GARBAGE", "");
    EXPECT_TRUE(reply.head.empty()) << reply.head;
    EXPECT_TRUE(m_service.Requests().empty());
}

TEST_F(FakeMusicServiceTest, DropsTheConnectionAfterTheGivenBodyBytes) {
    m_service.SetKnobs({.dropAfterBodyBytes = 1000});
    const RawReply reply = Get("/media/ABC.mp3");
    // The header still promises the whole file.
    EXPECT_NE(reply.head.find("Content-Length: " + std::to_string(m_service.MediaBytes().size())),
              std::string::npos);
    EXPECT_EQ(reply.body, m_service.MediaBytes().substr(0, 1000));
}

TEST_F(FakeMusicServiceTest, AnArmedDropCutsOnlyTheNextDownloadOfThatTrack) {
    const std::string& media = m_service.MediaBytes();
    m_service.ArmMediaDrop("ABC", 1000);
    // Neither another track nor the play data of this one uses the drop up.
    EXPECT_EQ(Get("/media/OTHER.mp3").body, media);
    EXPECT_TRUE(Get("/yy/index.php?r=play/getdata&hash=ABC&album_id=1&_=1")
                    .head.starts_with("HTTP/1.1 200 OK\r\n"));

    const RawReply cut = Get("/media/ABC.mp3");
    EXPECT_NE(cut.head.find("Content-Length: " + std::to_string(media.size())), std::string::npos);
    EXPECT_EQ(cut.body, media.substr(0, 1000));
    EXPECT_EQ(Get("/media/ABC.mp3", "Range: bytes=1000-\r\n").body, media.substr(1000));
    EXPECT_EQ(Get("/media/ABC.mp3").body, media);
}

TEST_F(FakeMusicServiceTest, AnswersEverythingWith404WhenAskedTo) {
    m_service.SetKnobs({.answerNotFound = true});
    EXPECT_TRUE(Get("/song_search_v2?&keyword=demo").head.starts_with("HTTP/1.1 404 "));
    EXPECT_TRUE(Get("/media/ABC.mp3").head.starts_with("HTTP/1.1 404 "));
}

TEST_F(FakeMusicServiceTest, PointsThePlayAddressAtItselfWithEscapedSlashes) {
    const std::string hash = FakeHitsFor(kDemoKeyword)[0].fileHash;
    const RawReply reply =
        Get("/yy/index.php?r=play/getdata&hash=" + hash + "&album_id=103880178&_=1000");
    EXPECT_NE(reply.body.find("\"play_url\":\"http:\\/\\/127.0.0.1:" +
                              std::to_string(m_service.Port()) + "\\/media\\/" + hash + ".mp3\""),
              std::string::npos)
        << reply.body;
}

TEST_F(FakeMusicServiceTest, RefusesPlayDataInTheServicesErrorForms) {
    EXPECT_EQ(
        Get("/yy/index.php?r=play/getdata&hash=" + std::string(kRefusedHash) + "&album_id=1&_=1")
            .body,
        R"({"status":0,"err_code":20010,"data":[]})");
    EXPECT_EQ(
        Get("/yy/index.php?r=play/getdata&hash=" + std::string(kNoDataHash) + "&album_id=1&_=1")
            .body,
        R"({"status":0,"err_code":30020,"data":{}})");
}

TEST_F(FakeMusicServiceTest, DecodesTheKeywordAndRecordsTheRequestLine) {
    const std::string target = "/song_search_v2?&keyword=%E5%91%A8&page=1";
    const RawReply reply = Get(target);
    EXPECT_NE(reply.body.find("\"lists\":[]"), std::string::npos);
    ASSERT_EQ(m_service.Requests().size(), 1U);
    EXPECT_EQ(m_service.Requests()[0].target, target);
    EXPECT_EQ(KeywordOfTarget(target), "周");
    EXPECT_EQ(KeywordOfTarget("/song_search_v2?&keyword=a&b=c&page=1"), "a");
}

TEST_F(FakeMusicServiceTest, GivesTheErrorReplyForTheErrorKeyword) {
    EXPECT_EQ(Get("/song_search_v2?&keyword=error&page=1").body,
              R"({"status":0,"error_code":20028,"data":{"lists":[]}})");
}

TEST_F(FakeMusicServiceTest, PointsTheLocalFileHashAtAFileAddress) {
    const RawReply reply =
        Get("/yy/index.php?r=play/getdata&hash=" + std::string(kLocalFileHash) + "&album_id=1&_=1");
    EXPECT_NE(reply.body.find(R"("play_url":"file:\/\/\/etc\/passwd")"), std::string::npos)
        << reply.body;
}

TEST_F(FakeMusicServiceTest, RedirectsOneTrackToALocalFile) {
    const RawReply reply = Get("/media/" + std::string(kRedirectToFileHash) + ".mp3");
    EXPECT_TRUE(reply.head.starts_with("HTTP/1.1 302 Found\r\n")) << reply.head;
    EXPECT_NE(reply.head.find("\r\nLocation: file:///etc/passwd\r\n"), std::string::npos)
        << reply.head;
}

TEST_F(FakeMusicServiceTest, HostileRepliesHaveTheirPromisedShape) {
    const RawReply huge = Get("/song_search_v2?&keyword=huge&page=1");
    EXPECT_EQ(huge.body.size(), kHugeReplyBytes);
    EXPECT_NE(huge.body.find("\"SongName\":\"Needle\""), std::string::npos);
    EXPECT_TRUE(huge.body.ends_with("\"}"));

    const RawReply junk = Get("/song_search_v2?&keyword=junk&page=1");
    EXPECT_EQ(junk.body.size(), kJunkReplyBytes);
    EXPECT_EQ(junk.body, Get("/song_search_v2?&keyword=junk&page=1").body) << "not repeatable";
    EXPECT_EQ(junk.body.find("SongName"), std::string::npos);
    EXPECT_NE(junk.body.find('\0'), std::string::npos);

    const RawReply nul = Get("/song_search_v2?&keyword=nul&page=1");
    const size_t nulAt = nul.body.find('\0');
    ASSERT_NE(nulAt, std::string::npos);
    EXPECT_LT(nul.body.find("Before Two"), nulAt);
    EXPECT_GT(nul.body.find("After"), nulAt);

    const RawReply bigHead = Get("/song_search_v2?&keyword=bighead&page=1");
    EXPECT_GE(bigHead.head.size(), kHugeHeadBytes);
    EXPECT_LT(bigHead.head.size(), kHugeHeadBytes + 1024);
    EXPECT_NE(bigHead.body.find("\"SongName\":\"Long Lines\""), std::string::npos);

    const RawReply names = Get("/song_search_v2?&keyword=hostile&page=1");
    EXPECT_NE(names.body.find("\"SongName\":\"../../x\""), std::string::npos);
    EXPECT_NE(names.body.find("\"SongName\":\"Bell\x07Ring\""), std::string::npos);
}

TEST_F(FakeMusicServiceTest, RefusesThePlayDataOfTheFallbackHitsAsTheRealServiceDoes) {
    const auto playData = [&](std::string_view hash) {
        return Get("/yy/index.php?r=play/getdata&hash=" + std::string(hash) + "&album_id=1&_=1")
            .body;
    };
    EXPECT_EQ(playData(kSongInfoHash),
              R"({"status":0,"err_code":30020,)"
              R"("data":{"SSA-HMID":"6f1c2a9e0d7b4c3a","is_publish":1,"privilege":0}})");
    EXPECT_EQ(playData(kBackupUrlHash), R"({"status":0,"err_code":20010,"data":[]})");
    for (const FakeHit& hit : FakeHitsFor(kFallbackKeyword)) {
        EXPECT_NE(playData(hit.fileHash).find(R"("status":0,"err_code":)"), std::string::npos);
    }
}

TEST_F(FakeMusicServiceTest, OneDemoHitCarriesItsLyricsInThePlayData) {
    const std::string& withLyrics = FakeHitsFor(kDemoKeyword)[0].fileHash;
    const nlohmann::json reply =
        JsonAt("/yy/index.php?r=play/getdata&hash=" + withLyrics + "&album_id=1&_=1");
    ASSERT_TRUE(reply.contains("data") && reply["data"].contains("lyrics")) << reply.dump();
    EXPECT_EQ(reply["data"]["lyrics"], PlayDataLyricsOf(withLyrics));
    EXPECT_NE(PlayDataLyricsOf(withLyrics).find("]晴空 (lyrics of the play data)\r\n"),
              std::string::npos);
    EXPECT_EQ(reply["data"]["play_url"], MediaAddress(withLyrics));
    const std::string& without = FakeHitsFor(kDemoKeyword)[1].fileHash;
    EXPECT_EQ(
        Get("/yy/index.php?r=play/getdata&hash=" + without + "&album_id=1&_=1").body.find("lyrics"),
        std::string::npos);
}

TEST_F(FakeMusicServiceTest, SongInfoGivesUrlOrBackupAndRefusesEveryOtherAskTooFrequently) {
    const auto songInfo = [&](std::string_view hash) {
        return JsonAt("/app/i/getSongInfo.php?cmd=playInfo&hash=" + std::string(hash) +
                      "&dfid=-&mid=0123&platid=4");
    };
    const nlohmann::json served = songInfo(kSongInfoHash);
    EXPECT_EQ(served["url"], MediaAddress(kSongInfoHash));
    EXPECT_EQ(served["errcode"], 0);
    const nlohmann::json backup = songInfo(kBackupUrlHash);
    EXPECT_EQ(backup["url"], "");
    EXPECT_EQ(backup["backup_url"], nlohmann::json::array({MediaAddress(kBackupUrlHash)}));
    const nlohmann::json notServed = songInfo(kTrackerHash);
    EXPECT_EQ(notServed["url"], "");
    EXPECT_TRUE(notServed["backup_url"].empty());

    EXPECT_EQ(songInfo(kTooFrequentHash)["errcode"], 1002);
    EXPECT_EQ(songInfo(kTooFrequentHash)["url"], MediaAddress(kTooFrequentHash));
    EXPECT_EQ(songInfo(kTooFrequentHash)["errcode"], 1002);

    EXPECT_TRUE(songInfo(kNotJsonHash).is_discarded());
    const std::string cut =
        Get("/app/i/getSongInfo.php?cmd=playInfo&hash=" + std::string(kTruncatedHash) +
            "&dfid=-&mid=0123&platid=4")
            .body;
    EXPECT_TRUE(nlohmann::json::parse(cut, nullptr, false).is_discarded());
    EXPECT_TRUE(cut.ends_with(R"("url":"http:\/\/127)")) << cut;
}

TEST_F(FakeMusicServiceTest, TrackerServesOnlyWithTheRightKey) {
    const auto tracker = [&](std::string_view hash, const std::string& key) {
        return JsonAt("/i/?cmd=4&hash=" + std::string(hash) + "&key=" + key +
                      "&pid=1&forceDown=0&vip=1");
    };
    // md5("E6000000000000000000000000000000kgcloud"), worked out apart from the service.
    EXPECT_EQ(TrackerKeyFor(kTrackerHash), "410079b88e338a8662c16773af97add0");
    const nlohmann::json served = tracker(kTrackerHash, TrackerKeyFor(kTrackerHash));
    EXPECT_EQ(served["status"], 1);
    EXPECT_EQ(served["url"], nlohmann::json::array({MediaAddress(kTrackerHash)}));
    EXPECT_EQ(tracker(kSongInfoHash, TrackerKeyFor(kSongInfoHash))["url"],
              MediaAddress(kSongInfoHash));
    const nlohmann::json wrongKey = tracker(kTrackerHash, TrackerKeyFor(kSongInfoHash));
    EXPECT_EQ(wrongKey["status"], 0);
    EXPECT_TRUE(wrongKey.contains("error") && !wrongKey.contains("url")) << wrongKey.dump();
    EXPECT_EQ(tracker(kRefusedHash, TrackerKeyFor(kRefusedHash))["status"], 2);
}

TEST_F(FakeMusicServiceTest, LyricsAreFoundByHashAndComeAsBase64WithCrLf) {
    const std::string& hash = FakeHitsFor(kOriSongKeyword)[1].fileHash;
    const nlohmann::json found =
        JsonAt("/search?ver=1&man=yes&client=pc&keyword=Plain&hash=" + hash + "&timelength=0");
    ASSERT_EQ(found["candidates"].size(), 1U) << found.dump();
    const std::string id = found["candidates"][0]["id"];
    const std::string accessKey = found["candidates"][0]["accesskey"];
    EXPECT_EQ(id, LyricsIdOf(hash));

    const nlohmann::json lyrics = JsonAt("/download?ver=1&client=pc&id=" + id +
                                         "&accesskey=" + accessKey + "&fmt=lrc&charset=utf8");
    EXPECT_EQ(lyrics["status"], 200);
    EXPECT_EQ(lyrics["fmt"], "lrc");
    EXPECT_EQ(lyrics["charset"], "utf8");
    EXPECT_EQ(Base64Decode(lyrics["content"].get<std::string>()), LyricsOf(hash));
    EXPECT_NE(LyricsOf(hash).find("第一行 402\r\n"), std::string::npos) << LyricsOf(hash);

    const nlohmann::json refused = JsonAt("/download?ver=1&client=pc&id=" + id + "&accesskey=0" +
                                          accessKey.substr(1) + "&fmt=lrc&charset=utf8");
    EXPECT_NE(refused["status"], 200);
    EXPECT_FALSE(refused.contains("content"));
    EXPECT_TRUE(
        JsonAt("/search?ver=1&man=yes&client=pc&keyword=x&hash=00&timelength=0")["candidates"]
            .empty());
}

TEST_F(FakeMusicServiceTest, AnArmedRefusalRefusesOnlyTheNextDownloadOfThatTrack) {
    m_service.ArmMediaRefusal("ABC", 410);
    EXPECT_EQ(Get("/media/OTHER.mp3").body, m_service.MediaBytes());
    const RawReply refused = Get("/media/ABC.mp3");
    EXPECT_TRUE(refused.head.starts_with("HTTP/1.1 410 Gone\r\n")) << refused.head;
    EXPECT_EQ(refused.body.find("ID3"), std::string::npos);
    EXPECT_EQ(Get("/media/ABC.mp3").body, m_service.MediaBytes());
}

TEST_F(FakeMusicServiceTest, AKeptConnectionServesTheNextRequestWithoutTheConnectionDelay) {
    m_service.SetKnobs({.keepAlive = true});
    const FileDescriptor fd = Connect();
    Send(fd, "GET /song_search_v2?&keyword=demo&page=1 HTTP/1.1", "");
    const RawReply first = ReadOneReply(fd);
    EXPECT_TRUE(first.head.starts_with("HTTP/1.1 200 OK\r\n")) << first.head;
    EXPECT_EQ(first.head.find("Connection:"), std::string::npos) << first.head;
    EXPECT_EQ(first.body, SearchReplyBody("demo"));

    // Charged only before a new connection's first reply: this one would not come in time.
    m_service.SetKnobs({.keepAlive = true, .connectionDelay = std::chrono::hours(1)});
    Send(fd, "GET /media/ABC.mp3 HTTP/1.1", "");
    EXPECT_EQ(ReadOneReply(fd).body, m_service.MediaBytes());
}

TEST(FakeCatalogue, HasAFullPageForTheBenchmarkAndSeveralDemoHits) {
    EXPECT_EQ(FakeHitsFor(kThirtyKeyword).size(), 30U);
    EXPECT_GE(FakeHitsFor(kDemoKeyword).size(), 5U);
    EXPECT_TRUE(FakeHitsFor("no such keyword").empty());
}

}  // namespace
}  // namespace melvora::testing

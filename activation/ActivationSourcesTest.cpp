// The activation against the music service as it answers today: rows without an address, an
// address that expired while the list stood open, and the lyrics written beside the song.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "activation/ActivateTrack.h"
#include "lyrics/LyricsReplies.h"
#include "playback/RecordingPlayer.h"
#include "testing/DownloadReplies.h"
#include "testing/LoopbackServer.h"
#include "testing/RecordingTrackReport.h"
#include "testing/fake_service/FakeCatalogue.h"
#include "testing/fake_service/FakeFallbackReplies.h"
#include "testing/fake_service/FakeMusicService.h"

namespace melvora::activation {
namespace {

using testing::FakeMusicService;
using testing::FolderListing;
using testing::HttpRequestHead;
using testing::ReadWholeFile;
using testing::RecordingTrackReport;
using testing::ScratchFolder;

// The path of each request the service saw, in order ("/media/HASH.mp3", "/i/", ...).
std::vector<std::string> PathsAskedOf(const FakeMusicService& service) {
    // Each path is cut at its query string, so requests are compared by path alone, whatever
    // parameters they carry.
    std::vector<std::string> paths;
    for (const HttpRequestHead& request : service.Requests()) {
        paths.push_back(request.target.substr(0, request.target.find('?')));
    }
    return paths;
}

// Every test gets a fresh fake service, scratch folder, report and player, and all five endpoint
// hosts point at the one fake service, so every request lands in its one log.
class ActivationSourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The service must be listening before its host and port can be put into the endpoints.
        ASSERT_TRUE(m_service.Start());
        std::filesystem::create_directory(m_music);
        const std::string host = m_service.HostAndPort();
        m_endpoints = {.searchHost = host,
                       .playHost = host,
                       .songInfoHost = host,
                       .trackerHost = host,
                       .lyricsHost = host};
    }

    // The row of `hash` as the search listed it: its address only when `listed`.
    TrackRequest RowOf(std::string_view hash, bool listed) const {
        // A hash the fake catalogue does not know gets the name "song" and the id "1", so even
        // such a row has a usable file name.
        const testing::FakeHit* hit = testing::FakeHitWithHash(hash);
        const std::string name = hit != nullptr ? hit->songName : "song";
        return {.songName = Text(name),
                .playAddress = listed ? Text(MediaUrl(hash)) : Text(),
                .fileHash = Text(hash),
                .id = Text(hit != nullptr ? hit->id : "1")};
    }

    std::string MediaUrl(std::string_view hash) const {
        return "http://" + m_service.HostAndPort() + "/media/" + std::string(hash) + ".mp3";
    }

    DownloadOutcome Activate(const TrackRequest& track) {
        // A new TrackServices per activation keeps any device id it makes inside the scratch
        // folder; the null token makes ActivateTrack use one that is never cancelled.
        const TrackServices services(m_endpoints, m_folder.Path() / "config");
        return ActivateTrack(track, m_music, m_player, m_report, nullptr, &services);
    }

    ScratchFolder m_folder;
    // Members are initialised in declaration order, so m_folder already exists when its path is
    // read here.
    std::filesystem::path m_music = m_folder.Path() / "MP3";
    FakeMusicService m_service;
    Endpoints m_endpoints;
    RecordingTrackReport m_report;
    playback::RecordingPlayer m_player;
};

TEST_F(ActivationSourcesTest, ARowWithoutAddressGetsOneFromTheSongInfoAndShowsIt) {
    // With no listed address, ActivateTrack looks one up with FallbacksOnly before it downloads
    // anything.
    const TrackRequest track = RowOf(testing::kSongInfoHash, false);

    EXPECT_EQ(Activate(track), DownloadOutcome::Done);

    const std::vector<std::string> events = m_report.Events();
    ASSERT_FALSE(events.empty());
    // The address is reported before any download progress, so it is the first event.
    EXPECT_EQ(events.front(), "address " + MediaUrl(testing::kSongInfoHash));
    EXPECT_EQ(ReadWholeFile(m_music / (track.songName.str() + ".mp3")), m_service.MediaBytes());
    // The play data already said no during the search: it is not asked again.
    const std::vector<std::string> paths = PathsAskedOf(m_service);
    // FallbacksOnly skips the play data, so the song info is asked first and the media download
    // follows.
    ASSERT_GE(paths.size(), 2U);
    EXPECT_EQ(paths[0], "/app/i/getSongInfo.php");
    EXPECT_EQ(paths[1], "/media/" + std::string(testing::kSongInfoHash) + ".mp3");
}

TEST_F(ActivationSourcesTest, WhenNoSourceHasAnAddressNothingIsCreated) {
    const TrackRequest track = RowOf(testing::kNotJsonHash, false);

    // An empty address fails before any file names are made, so the folder stays empty.
    EXPECT_EQ(Activate(track), DownloadOutcome::CannotOpenUrl);

    EXPECT_EQ(m_report.Failures(), std::vector<DownloadOutcome>{DownloadOutcome::CannotOpenUrl});
    EXPECT_EQ(FolderListing(m_music), "");
    // Both fallback sources are asked, in this order, and no media download is tried.
    EXPECT_EQ(PathsAskedOf(m_service), (std::vector<std::string>{"/app/i/getSongInfo.php", "/i/"}));
}

TEST_F(ActivationSourcesTest, AnExpiredAddressIsLookedUpAgainFromThePlayDataFirst) {
    const std::string hash(testing::FakeHitsFor(testing::kThirtyKeyword).at(0).fileHash);
    // The media request for this hash is refused with 410, which sends ActivateTrack to look the
    // address up again with PlayDataFirst.
    m_service.ArmMediaRefusal(hash, 410);

    EXPECT_EQ(Activate(RowOf(hash, true)), DownloadOutcome::Done);

    const std::string media = "/media/" + hash + ".mp3";
    // Media, then the play data, then the same media path again, which this time is served, so the
    // outcome is Done.
    EXPECT_EQ(PathsAskedOf(m_service).at(0), media);
    EXPECT_EQ(PathsAskedOf(m_service).at(1), "/yy/index.php");
    EXPECT_EQ(PathsAskedOf(m_service).at(2), media);
    // The renewed address is reported even though it equals the listed one.
    EXPECT_EQ(m_report.Events().at(0), "address " + MediaUrl(hash));
    // The first refusal is never passed to the report, since the retry succeeded.
    EXPECT_TRUE(m_report.Failures().empty());
}

TEST_F(ActivationSourcesTest, AnExpiredAddressWithoutSuccessorCannotBeOpened) {
    // Its play data has no address, and neither source knows the song.
    const TrackRequest track = RowOf(testing::kRefusedHash, true);
    // The play data yields no renewed address here, so the download is not repeated.
    m_service.ArmMediaRefusal(std::string(testing::kRefusedHash), 403);

    EXPECT_EQ(Activate(track), DownloadOutcome::CannotOpenUrl);

    EXPECT_EQ(m_report.Failures(), std::vector<DownloadOutcome>{DownloadOutcome::CannotOpenUrl});
    // The refused download leaves not even a temporary file behind.
    EXPECT_EQ(FolderListing(m_music), "");
    const std::vector<std::string> paths = PathsAskedOf(m_service);
    EXPECT_EQ(std::count(paths.begin(), paths.end(),
                         "/media/" + std::string(testing::kRefusedHash) + ".mp3"),
              1);
}

TEST_F(ActivationSourcesTest, ACompleteSongGetsTheLyricsServicesLyricsBesideIt) {
    const std::string hash(testing::FakeHitsFor(testing::kThirtyKeyword).at(0).fileHash);
    const TrackRequest track = RowOf(hash, true);

    EXPECT_EQ(Activate(track), DownloadOutcome::Done);

    // The file holds the lyrics service's lyrics in the form LyricsFileText gives them.
    EXPECT_EQ(ReadWholeFile(m_music / (track.songName.str() + ".lrc")),
              LyricsFileText(testing::LyricsOf(hash)));
    // Only the song and its lyrics remain: the rename took the temporary file away.
    EXPECT_EQ(FolderListing(m_music),
              track.songName.str() + ".lrc\n" + track.songName.str() + ".mp3\n");
}

TEST_F(ActivationSourcesTest, LyricsThatCameWithThePlayDataAreWrittenWithoutAsking) {
    const std::string hash(testing::FakeHitsFor(testing::kThirtyKeyword).at(0).fileHash);
    TrackRequest track = RowOf(hash, true);
    track.lyrics = "[00:01.00]one\r\n[00:02.00]two\r\n";

    EXPECT_EQ(Activate(track), DownloadOutcome::Done);

    // LyricsFileText turns the CRLF line ends of the row's lyrics into LF.
    EXPECT_EQ(ReadWholeFile(m_music / (track.songName.str() + ".lrc")),
              "[00:01.00]one\n[00:02.00]two\n");
    // Lyrics already in the row skip the lyrics service, so the download is the only request.
    EXPECT_EQ(PathsAskedOf(m_service), std::vector<std::string>{"/media/" + hash + ".mp3"});
}

TEST_F(ActivationSourcesTest, AFailedDownloadWritesNoLyrics) {
    const std::string hash(testing::FakeHitsFor(testing::kThirtyKeyword).at(0).fileHash);
    // The fake service cuts the media body after 1000 bytes, so the download ends as a read error.
    m_service.SetKnobs({.dropAfterBodyBytes = 1000});

    EXPECT_EQ(Activate(RowOf(hash, true)), DownloadOutcome::ReadError);

    const std::vector<std::string> paths = PathsAskedOf(m_service);
    // Any failed download returns before the lyrics step, so the lyrics path is never asked for.
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/search"), 0);
    EXPECT_EQ(FolderListing(m_music).find(".lrc"), std::string::npos);
}

// The lyrics service is its own server here, so it can see whether the song was already
// playing when it was asked.
TEST_F(ActivationSourcesTest, TheSongPlaysBeforeItsLyricsAreAskedFor) {
    std::atomic<bool> playingWhenAsked = false;
    // This runs on the server's thread, hence the atomic flag. It records whether Play had been
    // called by the time the lyrics request arrived.
    testing::LoopbackServer lyrics([&](const testing::RecordedRequest& /*request*/) {
        playingWhenAsked = !m_player.Calls().empty();
        return testing::Reply::Ok(R"({"status":200,"candidates":[]})", "application/json");
    });
    // Must be set before Activate, which builds TrackServices from m_endpoints when called; the
    // fake service still answers everything else.
    m_endpoints.lyricsHost = lyrics.HostPort();
    const std::string hash(testing::FakeHitsFor(testing::kThirtyKeyword).at(0).fileHash);

    EXPECT_EQ(Activate(RowOf(hash, true)), DownloadOutcome::Done);

    // One lyrics request per activation.
    ASSERT_EQ(lyrics.RequestCount(), 1U);
    EXPECT_TRUE(playingWhenAsked);
    // No candidate: no file and no word about it.
    EXPECT_EQ(FolderListing(m_music).find(".lrc"), std::string::npos);
    // A lookup that finds nothing is not a failure.
    EXPECT_TRUE(m_report.Failures().empty());
}

}  // namespace
}  // namespace melvora::activation

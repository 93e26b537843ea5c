#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/LoopbackServer.h"
#include "testing/fake_service/RequestTarget.h"

namespace melvora::testing {

// One request as the service saw it.
struct HttpRequestHead {
    std::string method;
    // The request target exactly as it came on the request line.
    std::string target;
    // The header lines as received, each ending in CR LF.
    std::string headerLines;
};

// Ways the service misbehaves on purpose; they apply to every request that arrives from the
// moment they are set.
struct FakeServiceKnobs {
    // Waited before each reply.
    std::chrono::milliseconds delay{0};
    // The connection closes after this many body bytes, the header still promising them all.
    std::optional<std::size_t> dropAfterBodyBytes;
    // Media requests with a Range line get the whole file with 200.
    bool ignoreRange = false;
    // Every request is answered with 404.
    bool answerNotFound = false;
    // Replies leave out "Connection: close" and the connection stays open for the client's next
    // request, as a real server's does.
    bool keepAlive = false;
    // Waited once per connection, before its first reply, on top of `delay`: what setting up a
    // connection costs on a real network.
    std::chrono::milliseconds connectionDelay{0};
};

// The music service on 127.0.0.1, offline: the song search (/song_search_v2), the play data
// (/yy/index.php?r=play/getdata), the tracks (/media/HASH.mp3, with byte ranges), the two other
// sources of play addresses (/app/i/getSongInfo.php?cmd=playInfo, /i/?cmd=4) and the lyrics
// service (/search, /download). One service stands for every host. Replies have the shape of the
// real ones; the hits come from FakeCatalogue.h, the other replies from FakeFallbackReplies.h.
// Every request is recorded, and unless the keepAlive knob is set every connection carries one
// request and closes ("Connection: close").
class FakeMusicService {
public:
    // `mediaPath`: the MP3 served for every track.
    explicit FakeMusicService(std::string mediaPath = DefaultMediaPath());
    ~FakeMusicService();
    FakeMusicService(const FakeMusicService&) = delete;
    FakeMusicService& operator=(const FakeMusicService&) = delete;

    // Loads the MP3 and listens on `port` (0: an ephemeral one); false when either fails.
    bool Start(uint16_t port = 0);
    void Stop();
    [[nodiscard]] uint16_t Port() const;
    // "127.0.0.1:PORT", the form MELVORA_SEARCH_HOST and MELVORA_PLAY_HOST take.
    [[nodiscard]] std::string HostAndPort() const;

    void SetKnobs(const FakeServiceKnobs& knobs);
    // The next request for the track of `fileHash` is cut after `bodyBytes` body bytes, its header
    // still promising them all; later requests for it are served whole again. Arming the same
    // track twice keeps the later count.
    void ArmMediaDrop(const std::string& fileHash, std::size_t bodyBytes);
    // The next request for the track of `fileHash` is answered with `status` (403, 404, 410: an
    // address that has expired) and no track; later requests for it are served again.
    void ArmMediaRefusal(const std::string& fileHash, int status);
    // Requests in the order they arrived (recorded on arrival, before any delay).
    [[nodiscard]] std::vector<HttpRequestHead> Requests() const;
    void ClearRequests();
    // True once `count` requests have arrived; false when `limit` passes first.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const;
    // Replies that were put on the wire (a request still in its delay has none).
    [[nodiscard]] std::size_t RepliesSent() const;
    // True once RepliesSent reaches `count`; false when `limit` passes first.
    bool WaitForRepliesSent(std::size_t count, std::chrono::milliseconds limit) const;
    [[nodiscard]] const std::string& MediaBytes() const { return m_media; }

    // The MP3 made by the build beside the service.
    static std::string DefaultMediaPath();

private:
    // What the state of the service says about one request, read under the lock.
    struct Moment {
        FakeServiceKnobs knobs;
        std::optional<std::size_t> cut;
        std::optional<int> refusal;
        bool tooFrequent = false;
    };

    // Runs on the server's threads as each request arrives.
    Reply Answer(const RecordedRequest& request);
    Moment TakeMoment(std::string_view target);
    Reply Route(std::string_view target, const RecordedRequest& request,
                const Moment& moment) const;
    // The replies of the song info, the tracker and the lyrics service; nothing for other paths.
    std::optional<Reply> RouteFallbacks(std::string_view path, std::string_view target,
                                        const Moment& moment) const;
    Reply AnswerMedia(std::string_view target, const RecordedRequest& request,
                      bool ignoreRange) const;

    std::string m_mediaPath;
    std::string m_media;
    std::unique_ptr<LoopbackServer> m_server;
    // Read by the server's threads for the play addresses.
    std::atomic<uint16_t> m_port = 0;

    mutable std::mutex m_mutex;
    FakeServiceKnobs m_knobs;
    // File hash -> body bytes of the one reply still to be cut.
    std::map<std::string, std::size_t, std::less<>> m_armedDrops;
    // File hash -> status of the one media reply still to be refused.
    std::map<std::string, int, std::less<>> m_armedRefusals;
    // How often the song info was asked for kTooFrequentHash.
    int m_tooFrequentAsks = 0;
};

}  // namespace melvora::testing

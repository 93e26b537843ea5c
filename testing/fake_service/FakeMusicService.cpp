/*
 * Serves the fake music service on a loopback server. Start reads the media file into memory and
 * starts the server, whose handler Answer runs for each request. Answer parses the request line
 * and takes a Moment under m_mutex: a copy of the knobs, any one-shot refusal or drop armed for
 * the track's hash, and the too-frequent alternation. Route then sends the request by path to the
 * catalogue, fallback or media reply, and OnTheWire adds the framing headers, delay and cut.
 * SetKnobs and the two Arm methods touch that shared state only under the same mutex.
 */
#include "testing/fake_service/FakeMusicService.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "testing/fake_service/FakeCatalogue.h"
#include "testing/fake_service/FakeFallbackReplies.h"
#include "testing/fake_service/RequestTarget.h"

namespace melvora::testing {

namespace {

// HASH of a "/media/HASH.mp3" path; empty for any other path.
std::string_view MediaHashOf(std::string_view path) {
    constexpr std::string_view prefix = "/media/";
    constexpr std::string_view suffix = ".mp3";
    if (!path.starts_with(prefix) || !path.ends_with(suffix) ||
        path.size() < prefix.size() + suffix.size()) {
        return {};
    }
    // For example, "/media/ABC.mp3" gives "ABC". "/media/.mp3" gives empty, just like a miss.
    return path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
}

Reply JsonReply(std::string body) {
    Reply reply;
    reply.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    reply.body = std::move(body);
    return reply;
}

// A plain-text error reply, such as a server or its CDN sends.
Reply ErrorReply(int status) {
    Reply reply;
    reply.status = status;
    // Statuses other than 403, 404 and 410 get the reason "Error".
    reply.reason = status == 403   ? "Forbidden"
                   : status == 404 ? "Not Found"
                   : status == 410 ? "Gone"
                                   : "Error";
    reply.headers = {{"Content-Type", "text/plain"}};
    // A 404 gets "not found\n"; the others repeat their reason.
    reply.body = status == 404 ? "not found\n" : reply.reason + "\n";
    return reply;
}

Reply NotFound() {
    return ErrorReply(404);
}

constexpr std::string_view kSongInfoPath = "/app/i/getSongInfo.php";

// A header line the catalogue spells whole ("Name: value") as a name and value pair.
std::pair<std::string, std::string> SplitHeaderLine(const std::string& line) {
    // Splits at the first ": ". A line without one becomes a name with an empty value.
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) {
        return {line, {}};
    }
    return {line.substr(0, colon), line.substr(colon + 2)};
}

// The parts of a request line "METHOD TARGET VERSION": the target runs from the first blank to
// the last. Nothing for a line without both blanks, which gets no reply.
std::optional<HttpRequestHead> HeadOf(const RecordedRequest& request) {
    const std::string& line = request.requestLine;
    const std::size_t firstBlank = line.find(' ');
    const std::size_t lastBlank = line.rfind(' ');
    // Equal blanks also reject a line with just one blank. For example, "GET /a b HTTP/1.1" gives
    // the target "/a b".
    if (firstBlank == std::string::npos || lastBlank == firstBlank) {
        return std::nullopt;
    }
    HttpRequestHead head{.method = line.substr(0, firstBlank),
                         .target = line.substr(firstBlank + 1, lastBlank - firstBlank - 1)};
    for (const std::string& headerLine : request.headerLines) {
        // Header lines are joined with CR LF after each one.
        head.headerLines += headerLine + "\r\n";
    }
    return head;
}

// `routed` as it goes on the wire: Content-Length and (unless kept alive) Connection: close
// first, then the route's own header lines; no body for HEAD; then the knobs' delay and cut.
Reply OnTheWire(Reply routed, const HttpRequestHead& head, std::chrono::milliseconds delay,
                std::optional<std::size_t> cutAfterBodyBytes, bool keepAlive) {
    Reply reply;
    reply.status = routed.status;
    reply.reason = std::move(routed.reason);
    // Counts the routed body even for HEAD, whose body is then dropped, so a HEAD reply reports
    // the length a GET would get.
    reply.headers = {{"Content-Length", std::to_string(routed.body.size())}};
    if (!keepAlive) {
        reply.headers.emplace_back("Connection", "close");
    }
    for (auto& header : routed.headers) {
        reply.headers.push_back(std::move(header));
    }
    reply.addContentLength = false;
    if (head.method != "HEAD") {
        reply.body = std::move(routed.body);
    }
    reply.delay = delay;
    reply.cutAfterBodyBytes = cutAfterBodyBytes;
    reply.closeAfterReply = !keepAlive;
    return reply;
}

// N of a "bytes=N-" range; nullopt for anything else, which is then served whole.
std::optional<std::size_t> RangeStart(const std::string& range) {
    constexpr std::string_view prefix = "bytes=";
    // A trailing '-' is required, so "bytes=0-99" is served whole.
    if (range.rfind(prefix, 0) != 0 || range.empty() || range.back() != '-') {
        return std::nullopt;
    }
    const std::string_view digits =
        std::string_view(range).substr(prefix.size(), range.size() - prefix.size() - 1);
    std::size_t start = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), start);
    // "bytes=1000-" gives 1000. Both "bytes=-" (no digits) and "bytes=1x-" give nothing.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return start;
}

}  // namespace

FakeMusicService::FakeMusicService(std::string mediaPath) : m_mediaPath(std::move(mediaPath)) {}

FakeMusicService::~FakeMusicService() {
    Stop();
}

std::string FakeMusicService::DefaultMediaPath() {
    // MELVORA_FAKE_SERVICE_MEDIA must be defined as a path string when this is compiled.
    return MELVORA_FAKE_SERVICE_MEDIA;
}

bool FakeMusicService::Start(uint16_t port) {
    // Start fails without the media file, which is read whole before the server listens.
    std::ifstream file(m_mediaPath, std::ios::binary);
    if (!file) {
        return false;
    }
    m_media.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    m_server = std::make_unique<LoopbackServer>(
        [this](const RecordedRequest& request) { return Answer(request); }, port);
    if (!m_server->IsListening()) {
        // A server that does not listen is dropped, so later calls see no server.
        m_server.reset();
        return false;
    }
    m_port = m_server->Port();
    return true;
}

void FakeMusicService::Stop() {
    // The stopped server keeps its record, so the requests stay readable.
    if (m_server) {
        m_server->Stop();
    }
    // Port gives 0 after Stop, and HostAndPort then ends in ":0".
    m_port = 0;
}

uint16_t FakeMusicService::Port() const {
    return m_port;
}

std::string FakeMusicService::HostAndPort() const {
    return "127.0.0.1:" + std::to_string(Port());
}

void FakeMusicService::SetKnobs(const FakeServiceKnobs& knobs) {
    const std::lock_guard lock(m_mutex);
    m_knobs = knobs;
}

void FakeMusicService::ArmMediaDrop(const std::string& fileHash, std::size_t bodyBytes) {
    const std::lock_guard lock(m_mutex);
    // Arming the same hash again replaces the earlier byte count. TakeMoment uses each arming
    // once.
    m_armedDrops[fileHash] = bodyBytes;
}

void FakeMusicService::ArmMediaRefusal(const std::string& fileHash, int status) {
    const std::lock_guard lock(m_mutex);
    m_armedRefusals[fileHash] = status;
}

std::vector<HttpRequestHead> FakeMusicService::Requests() const {
    std::vector<HttpRequestHead> heads;
    if (m_server) {
        for (const RecordedRequest& request : m_server->Requests()) {
            // Requests whose line cannot be parsed are left out.
            if (std::optional<HttpRequestHead> head = HeadOf(request)) {
                heads.push_back(std::move(*head));
            }
        }
    }
    return heads;
}

void FakeMusicService::ClearRequests() {
    if (m_server) {
        m_server->ClearRequests();
    }
}

bool FakeMusicService::WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    // False when no server was ever started.
    return m_server && m_server->WaitForRequests(count, limit);
}

std::size_t FakeMusicService::RepliesSent() const {
    return m_server ? m_server->RepliesSent() : 0;
}

bool FakeMusicService::WaitForRepliesSent(std::size_t count,
                                          std::chrono::milliseconds limit) const {
    return m_server && m_server->WaitForRepliesSent(count, limit);
}

Reply FakeMusicService::Answer(const RecordedRequest& request) {
    const std::optional<HttpRequestHead> head = HeadOf(request);
    if (!head) {
        // Nothing goes out: the connection just closes.
        Reply nothing = Reply::Raw("");
        // The empty raw reply plus the close means the client sees only the connection end.
        nothing.closeAfterReply = true;
        return nothing;
    }
    const Moment moment = TakeMoment(head->target);
    std::chrono::milliseconds delay = moment.knobs.delay;
    // connectionDelay applies only to the first request on a connection.
    if (request.requestOnConnection == 0) {
        delay += moment.knobs.connectionDelay;
    }
    return OnTheWire(Route(head->target, request, moment), *head, delay, moment.cut,
                     moment.knobs.keepAlive);
}

FakeMusicService::Moment FakeMusicService::TakeMoment(std::string_view target) {
    const std::lock_guard lock(m_mutex);
    // The cut starts as the knobs' dropAfterBodyBytes and may be replaced by an armed drop.
    Moment moment{.knobs = m_knobs, .cut = m_knobs.dropAfterBodyBytes};
    const std::string_view path = PathOfTarget(target);
    const std::string_view hash = MediaHashOf(path);
    // The hash is empty for non-media paths, so armed refusals and drops only ever match track
    // requests. A refusal wins over a drop for the same hash.
    if (const auto refusal = m_armedRefusals.find(hash);
        !hash.empty() && refusal != m_armedRefusals.end()) {
        // A refused request carries no track, so a drop armed as well waits for the next one.
        moment.refusal = refusal->second;
        m_armedRefusals.erase(refusal);
    } else if (const auto armed = m_armedDrops.find(hash);
               !hash.empty() && armed != m_armedDrops.end()) {
        moment.cut = armed->second;
        m_armedDrops.erase(armed);
    }
    if (path == kSongInfoPath && QueryValue(target, "hash") == kTooFrequentHash) {
        // Counts every ask for that hash: the 1st, 3rd, 5th and so on are too frequent, while the
        // 2nd (count 2) is served.
        moment.tooFrequent = ++m_tooFrequentAsks % 2 == 1;
    }
    return moment;
}

Reply FakeMusicService::Route(std::string_view target, const RecordedRequest& request,
                              const Moment& moment) const {
    const std::string_view path = PathOfTarget(target);
    // Beats everything. A refusal already taken in TakeMoment is spent anyway.
    if (moment.knobs.answerNotFound) {
        return NotFound();
    }
    if (moment.refusal) {
        return ErrorReply(*moment.refusal);
    }
    if (path == "/song_search_v2") {
        const std::string keyword = KeywordOfTarget(target);
        Reply reply = JsonReply(SearchReplyBody(keyword));
        for (const std::string& line : SearchReplyExtraHeaders(keyword)) {
            reply.headers.push_back(SplitHeaderLine(line));
        }
        return reply;
    }
    if (path == "/yy/index.php" && QueryValue(target, "r") == "play/getdata") {
        // The media host is this service's own address, so play addresses point back here.
        return JsonReply(PlayDataReplyBody(QueryValue(target, "hash"),
                                           QueryValue(target, "album_id"), HostAndPort()));
    }
    if (std::optional<Reply> reply = RouteFallbacks(path, target, moment)) {
        return std::move(*reply);
    }
    if (path.starts_with("/media/") && path.ends_with(".mp3")) {
        // Media comes after the other routes, so a fallback path is never treated as media.
        return AnswerMedia(target, request, moment.knobs.ignoreRange);
    }
    return NotFound();
}

std::optional<Reply> FakeMusicService::RouteFallbacks(std::string_view path,
                                                      std::string_view target,
                                                      const Moment& moment) const {
    const std::string hash = QueryValue(target, "hash");
    if (path == kSongInfoPath && QueryValue(target, "cmd") == "playInfo") {
        return JsonReply(SongInfoReplyBody(hash, HostAndPort(), moment.tooFrequent));
    }
    if (path == "/i/" && QueryValue(target, "cmd") == "4") {
        // The key is compared with TrackerKeyFor of the hash as received.
        const bool keyIsRight = QueryValue(target, "key") == TrackerKeyFor(hash);
        return JsonReply(TrackerReplyBody(hash, keyIsRight, HostAndPort()));
    }
    // Lyrics search and download need no cmd. The search is keyed by the `hash` query value.
    if (path == "/search") {
        return JsonReply(LyricsSearchReplyBody(hash));
    }
    if (path == "/download") {
        return JsonReply(
            LyricsDownloadReplyBody(QueryValue(target, "id"), QueryValue(target, "accesskey")));
    }
    return std::nullopt;
}

Reply FakeMusicService::AnswerMedia(std::string_view target, const RecordedRequest& request,
                                    bool ignoreRange) const {
    Reply reply;
    // The redirect comes before any range handling and carries no body.
    if (MediaHashOf(PathOfTarget(target)) == kRedirectToFileHash) {
        reply.status = 302;
        reply.reason = "Found";
        reply.headers = {{"Location", std::string(kLocalFileAddress)}};
        return reply;
    }
    const std::string size = std::to_string(m_media.size());
    const std::optional<std::size_t> start =
        ignoreRange ? std::nullopt : RangeStart(request.Header("Range").value_or(""));
    if (!start) {
        reply.headers = {{"Content-Type", "audio/mpeg"}, {"Accept-Ranges", "bytes"}};
        reply.body = m_media;
        return reply;
    }
    if (*start >= m_media.size()) {
        reply.status = 416;
        reply.reason = "Range Not Satisfiable";
        reply.headers = {{"Content-Range", "bytes */" + size}};
        return reply;
    }
    // For example, a 1000-byte file with start 400 gives "bytes 400-999/1000" and a 600-byte body.
    reply.status = 206;
    reply.reason = "Partial Content";
    reply.headers = {{"Content-Type", "audio/mpeg"},
                     {"Accept-Ranges", "bytes"},
                     {"Content-Range", "bytes " + std::to_string(*start) + "-" +
                                           std::to_string(m_media.size() - 1) + "/" + size}};
    reply.body = m_media.substr(*start);
    return reply;
}

}  // namespace melvora::testing

// The readers of the newer endpoints' JSON replies, all fed the same hostile body: the mobile song
// info, the tracker, the lyrics search and download, and the lyrics of the play data. None may
// crash or hang, and an address that comes out is always a web address.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "http/UrlParts.h"
#include "lyrics/LyricsReplies.h"
#include "search/PlayDataLyrics.h"
#include "search/SongInfoReply.h"
#include "search/TrackerReply.h"

namespace {

using melvora::fuzz::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);

    const melvora::SongInfoResult songInfo = melvora::ParseSongInfoReply(body);
    if (songInfo.outcome == melvora::SongInfoOutcome::Found) {
        Require(melvora::IsWebAddress(songInfo.address), "the song info gives web addresses only");
    } else {
        Require(songInfo.address.empty(), "no address without a find");
    }
    const melvora::Text tracked = melvora::ParseTrackerReply(body);
    Require(tracked.empty() || melvora::IsWebAddress(tracked),
            "the tracker gives web addresses only");

    if (const auto candidate = melvora::ParseLyricsSearchReply(body)) {
        Require(!candidate->id.empty() && !candidate->accessKey.empty(),
                "a candidate has an id and an access key");
    }
    if (const auto lyrics = melvora::ParseLyricsDownloadReply(body)) {
        const std::string fileText = melvora::LyricsFileText(*lyrics);
        Require(fileText.find('\r') == std::string::npos, "the file's lines end in LF only");
        Require(melvora::LyricsFileText(fileText) == fileText, "the file text is stable");
    }
    const std::string playDataLyrics = melvora::LyricsOfPlayData(body);
    Require(playDataLyrics.size() <= body.size(), "decoded lyrics are no longer than the reply");
    return 0;
}

#pragma once

// The endpoints that give a play address when the play data gives none (the mobile song info
// and the tracker), and the lyrics service, as the fake service answers them. Bodies are UTF-8
// JSON of the real services' shapes, or the broken shapes the special hashes of FakeCatalogue.h
// ask for.

#include <string>
#include <string_view>

#include "testing/fake_service/FakeCatalogue.h"

namespace melvora::testing {

// The key the tracker wants with `hash`: the lower-case hex MD5 of the hash as sent followed by
// "kgcloud".
std::string TrackerKeyFor(std::string_view hash);

// `mediaHost` is host:port of the service itself, where the addresses point. The fallback hashes
// of FakeCatalogue.h are answered as it says there, and every ordinary hit of the catalogue is
// served by both sources; kRefusedHash, kNoDataHash, kEmptyAddressHash and unknown hashes by
// neither (`url` "" from the song info, a refusal from the tracker). `tooFrequent` answers
// errcode 1002 instead.
std::string SongInfoReplyBody(std::string_view hash, std::string_view mediaHost, bool tooFrequent);
// `keyIsRight` says whether the request's key was TrackerKeyFor(hash); a wrong key is refused
// whatever the hash.
std::string TrackerReplyBody(std::string_view hash, bool keyIsRight, std::string_view mediaHost);

// The lyrics search: one candidate (its `id` and `accesskey` those below) for every hit of the
// catalogue, none for anything else.
std::string LyricsSearchReplyBody(std::string_view hash);
// The lyrics of the candidate `id`, Base64 in `content`; an error reply without content for a
// wrong `accessKey` or an unknown id.
std::string LyricsDownloadReplyBody(std::string_view id, std::string_view accessKey);
// The LRC text the lyrics service keeps for `hash` (UTF-8, CR LF line ends); empty for a hash
// the catalogue does not have.
std::string LyricsOf(std::string_view hash);
// The candidate's id and access key for `hash`; empty for a hash the catalogue does not have.
std::string LyricsIdOf(std::string_view hash);
std::string LyricsAccessKeyOf(std::string_view hash);

}  // namespace melvora::testing

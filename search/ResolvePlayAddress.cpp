#include "search/ResolvePlayAddress.h"

#include "http/HttpFetch.h"
#include "search/MakeTimestamp.h"
#include "search/PlayDataLyrics.h"
#include "search/SearchUrls.h"
#include "text/TextHelpers.h"

namespace melvora {

Text ResolvePlayAddress(const Text& fileHash, const Text& id, const Endpoints& endpoints,
                        const CancellationToken& cancellation, std::string* lyrics) {
    const Text url = PlayDataUrl(endpoints, fileHash, id, MakeTimestamp());
    HttpFetchVariables variables;
    // Unlike the search reply, this body is used as the client returns it: the address is ASCII.
    const Text reply = HttpFetch({.url = url, .cancellation = &cancellation}, variables);
    if (lyrics != nullptr) {
        // The lyrics are not ASCII: they are read from the bytes as they came, UTF-8.
        *lyrics = reply.empty() ? std::string() : LyricsOfPlayData(variables.rawBody.view());
    }
    return ExtractPlayAddress(reply);
}

Text ExtractPlayAddress(const Text& reply) {
    // Matched with case and byte for byte; only the first play_url counts.
    const Text escaped = TextBetween(reply, "play_url\":\"", "\"");
    return MultiReplace(escaped, {{.find = "\\", .replacement = ""}});
}

}  // namespace melvora

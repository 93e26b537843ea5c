#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "search/Endpoints.h"
#include "text/Cancellation.h"
#include "text/Text.h"

namespace melvora {

struct FallbackLookup {
    // The hit's file hash (column 2), sent as it is.
    Text fileHash;
    // 32 hex digits, from LoadOrMakeDeviceId.
    std::string deviceId;
    // How long a "too frequent" answer of the song info is waited out before the one more ask.
    std::chrono::milliseconds tooFrequentPause{1000};
};

// Asks the sources that still give play addresses to callers without a login, in order, and
// stops at the first that gives one: the mobile song info (asked once more after the pause when
// it answers "too frequent"), then the tracker. Returns the address as GBK text, an http or https
// URL; empty when no source gives one, when the file hash is empty or anything but ASCII letters
// and digits (no request is sent), or when `cancellation` is cancelled, which also ends the
// pause at once.
Text ResolveFallbackPlayAddress(const FallbackLookup& lookup, const Endpoints& endpoints,
                                const CancellationToken& cancellation);

// The same with the usual one-second pause.
Text ResolveFallbackPlayAddress(const Text& fileHash, const Endpoints& endpoints,
                                std::string_view deviceId, const CancellationToken& cancellation);

}  // namespace melvora

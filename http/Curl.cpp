#include "http/Curl.h"

#include <mutex>

namespace melvora::curl {

bool EnsureGlobalInit() {
    // curl_global_init is not thread-safe in every build of libcurl, and the search task may make
    // the first request while the window thread starts a download.
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

namespace {

EasyHandle& SpareHandle() {
    thread_local EasyHandle spare;
    return spare;
}

}  // namespace

EasyHandle TakeEasyHandle() {
    if (!EnsureGlobalInit()) {
        return nullptr;
    }
    if (EasyHandle spare = std::move(SpareHandle())) {
        curl_easy_reset(spare.get());
        return spare;
    }
    return EasyHandle{curl_easy_init()};
}

void ReturnEasyHandle(EasyHandle easy) {
    if (easy && !SpareHandle()) {
        SpareHandle() = std::move(easy);
    }
}

std::string GetUrlPart(CURLU* url, CURLUPart part) {
    char* raw = nullptr;
    if (curl_url_get(url, part, &raw, 0) != CURLUE_OK || raw == nullptr) {
        return {};
    }
    const String owned(raw);
    return std::string(owned.get());
}

}  // namespace melvora::curl

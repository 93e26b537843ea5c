/*
 * Gives the tracker reply's play address when `status` is the integer 1: a string `url`, or the
 * first entry of an array, goes through WebAddressIn; every other case gives empty text.
 */
#include "search/TrackerReply.h"

#include "search/ReplyJson.h"

namespace melvora {

Text ParseTrackerReply(std::string_view body) {
    const std::optional<nlohmann::json> reply = ParseReplyObject(body);
    if (!reply || !HasIntegerField(*reply, "status", 1)) {
        return {};
    }
    const auto url = reply->find("url");
    if (url == reply->end()) {
        return {};
    }
    // A number or object `url` skips this branch and reaches WebAddressIn, which the tests show
    // gives empty text.
    if (url->is_array()) {
        return url->empty() ? Text() : WebAddressIn(url->front());
    }
    return WebAddressIn(*url);
}

}  // namespace melvora

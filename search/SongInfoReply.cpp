/*
 * Turns the body of a song-info reply into a SongInfoResult. ParseReplyObject reads the body, and
 * any failure leaves the default outcome None. The throttling code is checked before the success
 * test. A found address comes from `url` first and otherwise from the first `backup_url` entry,
 * both through WebAddressIn.
 */
#include "search/SongInfoReply.h"

#include "search/ReplyJson.h"

namespace melvora {

namespace {

constexpr int64_t kTooFrequentCode = 1002;

SongInfoResult Found(Text address) {
    return {.outcome = SongInfoOutcome::Found, .address = std::move(address)};
}

}  // namespace

SongInfoResult ParseSongInfoReply(std::string_view body) {
    const std::optional<nlohmann::json> reply = ParseReplyObject(body);
    if (!reply) {
        return {};
    }
    // Checked ahead of status, so {"status":0,"errcode":1002} gives TooFrequent rather than None;
    // an errcode of "1002" as text does not match.
    if (HasIntegerField(*reply, "errcode", kTooFrequentCode)) {
        return {.outcome = SongInfoOutcome::TooFrequent};
    }
    // Both values must be integers: "0" as text or a status of 1.0 fails here.
    if (!HasIntegerField(*reply, "status", 1) || !HasIntegerField(*reply, "errcode", 0)) {
        return {};
    }
    const auto url = reply->find("url");
    const auto backups = reply->find("backup_url");
    // null stands for a missing value; any other type is a reply we cannot read.
    const bool hasUrl = url != reply->end() && !url->is_null();
    const bool hasBackups = backups != reply->end() && !backups->is_null();
    // Types are checked before any address is taken, so a number for `url` gives None even when a
    // good backup follows.
    if ((hasUrl && !url->is_string()) || (hasBackups && !backups->is_array())) {
        return {};
    }
    if (hasUrl) {
        // An empty address (an empty string, or a scheme other than http or https such as ftp)
        // falls through to the backup.
        if (Text address = WebAddressIn(*url); !address.empty()) {
            return Found(std::move(address));
        }
    }
    if (hasBackups && !backups->empty()) {
        if (Text address = WebAddressIn(backups->front()); !address.empty()) {
            return Found(std::move(address));
        }
    }
    return {};
}

}  // namespace melvora

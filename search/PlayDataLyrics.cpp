#include "search/PlayDataLyrics.h"

#include <optional>

#include "search/ReplyJson.h"

namespace melvora {

std::string LyricsOfPlayData(std::string_view utf8Reply) {
    // Most replies have none; they are not worth a parse.
    if (utf8Reply.find("\"lyrics\"") == std::string_view::npos) {
        return {};
    }
    const std::optional<nlohmann::json> reply = ParseReplyObject(utf8Reply);
    if (!reply) {
        return {};
    }
    const auto data = reply->find("data");
    if (data == reply->end() || !data->is_object()) {
        return {};
    }
    const auto lyrics = data->find("lyrics");
    if (lyrics == data->end() || !lyrics->is_string()) {
        return {};
    }
    return lyrics->get<std::string>();
}

}  // namespace melvora

#include "search/PlayDataLyrics.h"

#include <nlohmann/json.hpp>

namespace melvora {

std::string LyricsOfPlayData(std::string_view utf8Reply) {
    // Most replies have none; they are not worth a parse.
    if (utf8Reply.find("\"lyrics\"") == std::string_view::npos) {
        return {};
    }
    const nlohmann::json reply =
        nlohmann::json::parse(utf8Reply, nullptr, /*allow_exceptions=*/false);
    if (!reply.is_object()) {
        return {};
    }
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) {
        return {};
    }
    const auto lyrics = data->find("lyrics");
    if (lyrics == data->end() || !lyrics->is_string()) {
        return {};
    }
    return lyrics->get<std::string>();
}

}  // namespace melvora

#include "search/ReplyJson.h"

#include <string>

#include "http/JsonReply.h"
#include "http/UrlParts.h"
#include "text/CodePage.h"

namespace melvora {

std::optional<nlohmann::json> ParseReplyObject(std::string_view body) {
    return ParseJsonObjectReply(body, kLargestReplyBytes);
}

bool HasIntegerField(const nlohmann::json& object, std::string_view key, int64_t expected) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number_integer() && found->get<int64_t>() == expected;
}

Text WebAddressIn(const nlohmann::json& value) {
    if (!value.is_string()) {
        return {};
    }
    const auto& utf8 = value.get_ref<const std::string&>();
    // A \u0000 would cut the text short, leaving an address the service never gave.
    if (utf8.find('\0') != std::string::npos) {
        return {};
    }
    Text address = GbkFromUtf8(utf8);
    return IsWebAddress(address) ? address : Text();
}

}  // namespace melvora

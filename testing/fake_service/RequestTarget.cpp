/*
 * Splits an HTTP request target into its path and its query, and reads single query values with
 * percent escapes decoded. QueryValue walks the '&'-separated pairs from left to right and passes
 * the matching value to the local decoder. KeywordOfTarget is QueryValue with the key "keyword".
 */
#include "testing/fake_service/RequestTarget.h"

namespace melvora::testing {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' is decoded only when two hex digits follow it; otherwise it is copied as it is, so
        // "%2Fx" gives "/x" and "%zz" stays "%zz".
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

std::string_view PathOfTarget(std::string_view target) {
    // With no '?', find gives npos and substr keeps the whole target.
    return target.substr(0, target.find('?'));
}

std::string QueryValue(std::string_view target, std::string_view key) {
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos) {
        return {};
    }
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        const std::size_t equals = pair.find('=');
        // The first pair whose name equals key wins, and a bare name without '=' gives an empty
        // value: for "/s?page=2&keyword=a%20b" the second pair matches and "a b" comes back.
        if (pair.substr(0, equals) == key) {
            return equals == std::string_view::npos ? std::string()
                                                    : PercentDecoded(pair.substr(equals + 1));
        }
        if (end == std::string_view::npos) {
            break;
        }
        query.remove_prefix(end + 1);
    }
    return {};
}

std::string KeywordOfTarget(std::string_view target) {
    return QueryValue(target, "keyword");
}

}  // namespace melvora::testing

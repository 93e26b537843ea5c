#pragma once

// The subjects and patterns the matcher tests share: the song search's field patterns and the
// HTTP client's charset pattern, and a cut-down search reply.

#include <string>
#include <vector>

#include "regex/RegexMatcher.h"
#include "text/CodePage.h"
#include "text/Text.h"

namespace melvora::regex_test {

inline constexpr RegexSearchOptions kDefaults{};
inline constexpr RegexSearchOptions kCaseSensitive{.caseSensitive = true};
inline constexpr RegexSearchOptions kFirstOnly{.global = false};

inline const Text kSongNamePattern = R"re(SongName":"(.*?)")re";
inline const Text kFileHashPattern = R"re("FileHash":"(.*?)")re";
inline const Text kIdPattern = R"re("ID":"(.*?)")re";
inline const Text kSingerPattern = R"re(SingerName":"(.*?)")re";
inline const Text kCharsetPattern = R"(<meta.+?charset=[^\w]?([-\w]+))";

// A cut-down search reply: highlight tags, Chinese values, a lower-case record, a longer key that
// ends in SongName, an escaped quote inside a value and an ID-like key that is not ID.
inline Text ReplySubject() {
    return GbkFromUtf8(
        R"({"data":{"lists":[)"
        R"({"SongName":"<em>晴天<\/em>","SingerName":"周杰伦","FileHash":"A1B2C3","ID":"101",)"
        R"("OriSongName":"晴天","AlbumID":"900"},)"
        "\n"
        R"({"songname":"七里香","singername":"<EM>周</EM>杰伦","filehash":"d4e5f6","id":"102"},)"
        "\n"
        R"({"SongName":"Say \"Hi\" 再见","SingerName":"Tom","FileHash":"0F0F","ID":"103"}]}})");
}

inline std::vector<Text> Group1Texts(const RegexMatcher& matcher) {
    std::vector<Text> texts;
    for (int32_t n = 1; n <= matcher.MatchCount(); ++n) {
        texts.push_back(matcher.SubMatchText(n, 1));
    }
    return texts;
}

inline std::vector<Text> MatchTexts(const RegexMatcher& matcher) {
    std::vector<Text> texts;
    for (int32_t n = 1; n <= matcher.MatchCount(); ++n) {
        texts.push_back(matcher.MatchText(n));
    }
    return texts;
}

inline std::vector<Text> Gbk(const std::vector<std::string>& utf8) {
    std::vector<Text> texts;
    for (const auto& item : utf8) {
        texts.push_back(GbkFromUtf8(item));
    }
    return texts;
}

}  // namespace melvora::regex_test

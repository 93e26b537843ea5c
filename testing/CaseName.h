#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

// Names and prints the rows of a parameterised table whose cases carry a `name`.
//
//   INSTANTIATE_TEST_SUITE_P(Table, FindTextCases, ::testing::Values(...), testing::CaseName());
//
// and, in the namespace of the case structs, so that GoogleTest finds it by argument lookup:
//
//   using testing::PrintTo;

namespace melvora::testing {

// A case name as GoogleTest accepts it in a test name: every character but an ASCII letter, a
// digit or '_' becomes '_'; an empty name becomes the row's index.
inline std::string ValidTestName(std::string_view name, std::size_t index) {
    if (name.empty()) {
        return std::to_string(index);
    }
    std::string valid(name);
    for (char& c : valid) {
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) {
            c = '_';
        }
    }
    return valid;
}

// The fourth argument of INSTANTIATE_TEST_SUITE_P: each row is named after its case's `name`.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return ValidTestName(std::string_view(info.param.name), info.index);
    }
};

// Shows a case by its name in failure messages rather than as a dump of its bytes.
template <typename Case>
requires requires(const Case& c) {
    std::string_view(c.name);
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << std::string_view(c.name);
}

}  // namespace melvora::testing

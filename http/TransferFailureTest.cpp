// How curl's result codes and what a transfer saw become the program's transfer failures, and how
// those become the request engine's numbered failures.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "http/CurlFailure.h"
#include "http/FetchFailure.h"

namespace melvora {
namespace {

// One row of the table: a curl result code, what the transfer saw of the exchange, and the
// expected failure. A nullopt failure means the transfer counts as a success.
struct CurlFailureCase {
    const char* name;
    CURLcode code;
    ExchangeSeen seen;
    std::optional<TransferFailure> failure;
};

// Lets googletest name a case by its name when it prints a parameter, rather than dumping its
// bytes.
void PrintTo(const CurlFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class TransferFailureOfTest : public ::testing::TestWithParam<CurlFailureCase> {};

TEST_P(TransferFailureOfTest, CountsByHowFarTheExchangeGot) {
    EXPECT_EQ(TransferFailureOf(GetParam().code, GetParam().seen), GetParam().failure);
}

// kNothing has every flag false, and kSent sees only the request go out. kStatus adds a final
// status line, and the two below it add a refusal by the receiver or an end after the head.
constexpr ExchangeSeen kNothing{};
constexpr ExchangeSeen kSent{.requestSent = true};
constexpr ExchangeSeen kStatus{.finalStatus = true, .requestSent = true};
constexpr ExchangeSeen kRefused{
    .finalStatus = true, .requestSent = true, .stoppedByReceiver = true};
constexpr ExchangeSeen kEndedAtHead{
    .finalStatus = true, .requestSent = true, .endedAfterHead = true};

// CURLE_OK is a success whatever was seen. A write error counts as a success only with
// endedAfterHead, becomes StoppedByReceiver only with the refusal flag, and is ReplyBrokenOff
// otherwise. The refusal flag beside any other code stays ReplyBrokenOff. The last argument names
// each generated test after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, TransferFailureOfTest,
    ::testing::Values(
        CurlFailureCase{"Complete", CURLE_OK, kStatus, std::nullopt},
        CurlFailureCase{"CompleteWhateverWasSeen", CURLE_OK, kNothing, std::nullopt},
        CurlFailureCase{"EndedAtTheHeadOnPurpose", CURLE_WRITE_ERROR, kEndedAtHead, std::nullopt},
        CurlFailureCase{"ReceiverRefused", CURLE_WRITE_ERROR, kRefused,
                        TransferFailure::StoppedByReceiver},
        // A write error of our own without a refusal (a body that did not fit in memory).
        CurlFailureCase{"WriteErrorAfterStatus", CURLE_WRITE_ERROR, kStatus,
                        TransferFailure::ReplyBrokenOff},
        CurlFailureCase{"RefusalCountsOnlyAsAWriteError", CURLE_RECV_ERROR, kRefused,
                        TransferFailure::ReplyBrokenOff},
        CurlFailureCase{"ConnectRefused", CURLE_COULDNT_CONNECT, kNothing,
                        TransferFailure::NotSent},
        CurlFailureCase{"NameNotResolved", CURLE_COULDNT_RESOLVE_HOST, kNothing,
                        TransferFailure::NotSent},
        CurlFailureCase{"SchemeRefused", CURLE_UNSUPPORTED_PROTOCOL, kNothing,
                        TransferFailure::NotSent},
        CurlFailureCase{"TimedOutWaitingForTheReply", CURLE_OPERATION_TIMEDOUT, kSent,
                        TransferFailure::SentWithoutReply},
        CurlFailureCase{"EmptyReply", CURLE_GOT_NOTHING, kSent, TransferFailure::SentWithoutReply},
        CurlFailureCase{"CancelledInTheBody", CURLE_ABORTED_BY_CALLBACK, kStatus,
                        TransferFailure::ReplyBrokenOff},
        CurlFailureCase{"ResetInTheBody", CURLE_RECV_ERROR, kStatus,
                        TransferFailure::ReplyBrokenOff},
        CurlFailureCase{"TooManyRedirects", CURLE_TOO_MANY_REDIRECTS, kStatus,
                        TransferFailure::ReplyBrokenOff}),
    [](const auto& info) { return std::string(info.param.name); });

// One row: a transfer failure, whether it came on the first hop of the request, and the numbered
// failure expected.
struct FetchFailureCase {
    const char* name;
    TransferFailure failure;
    bool firstHop;
    FetchFailure fetchFailure;
};

void PrintTo(const FetchFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class FetchFailureOfTest : public ::testing::TestWithParam<FetchFailureCase> {};

TEST_P(FetchFailureOfTest, NumbersEveryTransferFailure) {
    EXPECT_EQ(FetchFailureOf(GetParam().failure, GetParam().firstHop), GetParam().fetchFailure);
}

// Only NotSent depends on the hop, giving SendFailed on the first hop and NoReply on later ones.
// SentWithoutReply is always NoReply. ReplyBrokenOff, and StoppedByReceiver on the first hop, are
// ReadFailed.
INSTANTIATE_TEST_SUITE_P(
    Table, FetchFailureOfTest,
    ::testing::Values(
        FetchFailureCase{"NotSentFirstHop", TransferFailure::NotSent, true,
                         FetchFailure::SendFailed},
        // A redirect's hop that cannot be sent is part of waiting for the first reply.
        FetchFailureCase{"NotSentLaterHop", TransferFailure::NotSent, false, FetchFailure::NoReply},
        FetchFailureCase{"SentWithoutReplyFirstHop", TransferFailure::SentWithoutReply, true,
                         FetchFailure::NoReply},
        FetchFailureCase{"SentWithoutReplyLaterHop", TransferFailure::SentWithoutReply, false,
                         FetchFailure::NoReply},
        FetchFailureCase{"ReplyBrokenOffFirstHop", TransferFailure::ReplyBrokenOff, true,
                         FetchFailure::ReadFailed},
        FetchFailureCase{"ReplyBrokenOffLaterHop", TransferFailure::ReplyBrokenOff, false,
                         FetchFailure::ReadFailed},
        FetchFailureCase{"StoppedByReceiver", TransferFailure::StoppedByReceiver, true,
                         FetchFailure::ReadFailed}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace melvora

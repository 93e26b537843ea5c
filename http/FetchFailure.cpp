/*
 * Turns a transfer failure into a numbered fetch failure, and each number into its GBK message
 * text. A request that never went out is a send failure on the first hop but counts as no reply on
 * a later redirect hop; a reply that broke off or was refused by the receiver is a read failure.
 */
#include "http/FetchFailure.h"

namespace melvora {

using namespace literals;

FetchFailure FetchFailureOf(TransferFailure failure, bool firstHop) {
    switch (failure) {
        case TransferFailure::NotSent:
            return firstHop ? FetchFailure::SendFailed : FetchFailure::NoReply;
        case TransferFailure::SentWithoutReply:
            return FetchFailure::NoReply;
        case TransferFailure::ReplyBrokenOff:
        case TransferFailure::StoppedByReceiver:
            return FetchFailure::ReadFailed;
    }
    // Reached only for a value outside the enumerators, which is then treated as a read failure.
    return FetchFailure::ReadFailed;
}

Text FailureMessage(FetchFailure failure) {
    switch (failure) {
        case FetchFailure::ServiceUnavailable:
            return "700 当前系统不支持WinHttp服务!"_gbk;
        case FetchFailure::BadUrl:
            return "701 解析URL地址失败!"_gbk;
        case FetchFailure::SessionSetup:
            return "702 创建WinHttp会话失败!"_gbk;
        case FetchFailure::ConnectionSetup:
            return "703 创建WinHttp连接失败!"_gbk;
        case FetchFailure::RequestSetup:
            return "704 创建WinHttp请求失败!"_gbk;
        case FetchFailure::TimeoutSetup:
            return "705 设置超时时间失败!"_gbk;
        case FetchFailure::CredentialSetup:
            return "707 设置代理凭证失败!"_gbk;
        case FetchFailure::CookieSetup:
            return "708 禁止自动设置Cookies失败!"_gbk;
        case FetchFailure::RedirectSetup:
            return "709 重定向设置失败!"_gbk;
        case FetchFailure::HeaderBlockRefused:
            return "710 设置协议头失败!"_gbk;
        case FetchFailure::SendFailed:
            return "711 发送请求失败!"_gbk;
        case FetchFailure::NoReply:
            return "712 服务器未响应!"_gbk;
        case FetchFailure::ReadFailed:
            return "713 读取数据失败!"_gbk;
    }
    // Reached only for a value outside the enumerators, which gets an empty message.
    return {};
}

}  // namespace melvora

#include "platform/gtk/web/error_page.h"

#include "platform/support/glib_handles.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

namespace platform::x11 {

namespace {

std::optional<LoadFailure> ClassifyIoError(int code) {
    switch (code) {
    case G_IO_ERROR_CONNECTION_REFUSED:
        return LoadFailure::Refused;
    case G_IO_ERROR_CONNECTION_CLOSED:
    case G_IO_ERROR_NOT_CONNECTED:
        return LoadFailure::Reset;
    case G_IO_ERROR_TIMED_OUT:
    // The network process gives up on a server that never answers with a cancellation of its own; the
    // launcher's own cancellations come as the engine's network error instead.
    case G_IO_ERROR_CANCELLED:
        return LoadFailure::TimedOut;
    case G_IO_ERROR_HOST_UNREACHABLE:
    case G_IO_ERROR_NETWORK_UNREACHABLE:
        return LoadFailure::NoNetwork;
    case G_IO_ERROR_HOST_NOT_FOUND:
        return LoadFailure::NotResolved;
    default:
        return LoadFailure::Other;
    }
}

// Certificates are judged by the engine's own TLS signal; what else fails in the handshake is a connection
// that broke off (a server that resets it is reported as one that does not speak TLS).
LoadFailure ClassifyTlsError(int code) {
    switch (code) {
    case G_TLS_ERROR_BAD_CERTIFICATE:
    case G_TLS_ERROR_CERTIFICATE_REQUIRED:
    case G_TLS_ERROR_BAD_CERTIFICATE_PASSWORD:
        return LoadFailure::Untrusted;
    default:
        return LoadFailure::Reset;
    }
}

const char* Sentence(LoadFailure failure) {
    switch (failure) {
    case LoadFailure::Refused:
        return "无法连接到服务器，服务器拒绝了连接。";
    case LoadFailure::Reset:
        return "与服务器的连接中断了。";
    case LoadFailure::NotResolved:
        return "找不到服务器，请检查网络设置。";
    case LoadFailure::TimedOut:
        return "服务器长时间没有响应。";
    case LoadFailure::Untrusted:
        return "服务器的安全证书不受信任，已停止连接。";
    case LoadFailure::NoNetwork:
        return "网络未连接，请检查网络后重试。";
    case LoadFailure::ProcessEnded:
        return "页面接连意外关闭，稍后将重新打开。";
    case LoadFailure::Other:
        break;
    }
    return "页面加载失败。";
}

bool IsWebAddress(const std::string& address) {
    return g_str_has_prefix(address.c_str(), "https://") || g_str_has_prefix(address.c_str(), "http://");
}

std::string Escaped(const std::string& text) {
    GCharPtr escaped(g_markup_escape_text(text.c_str(), gssize(text.size())));
    return escaped.get();
}

// Ink blue-grey, jade and gold as the artwork has them; never the login panel's key yellow (#ffff00).
constexpr char style[] = R"(<style>
html, body { margin: 0; height: 100%; overflow: hidden; }
body { background: #141b24; color: #e8e2d0; font-family: "宋体", "Noto Serif CJK SC", serif;
       display: flex; align-items: center; justify-content: center; }
.card { box-sizing: border-box; width: 520px; max-width: 92vw; max-height: 92vh; padding: 28px 32px;
        background: #243040; border: 2px solid #d4ad62; border-radius: 6px; text-align: center;
        box-shadow: 0 0 0 5px #141b24, 0 0 0 6px #8a6a30; }
h1 { margin: 0 0 14px; font-size: 22px; font-weight: normal; color: #d4ad62; letter-spacing: 4px; }
.what { margin: 0 0 12px; font-size: 17px; color: #8fdcc0; }
.address { margin: 0 0 22px; font-size: 13px; color: #8193a2; word-break: break-all;
           max-height: 3.6em; overflow: hidden; }
a.retry { display: inline-block; padding: 8px 40px; font-size: 18px; letter-spacing: 6px; color: #f1d894;
          text-decoration: none; background: #2b7a64; border: 1px solid #d4ad62; border-radius: 4px; }
a.retry:hover { background: #4fb393; color: #141b24; }
.countdown { margin: 16px 0 0; min-height: 1.2em; font-size: 14px; color: #8193a2; }
</style>)";

} // namespace

std::optional<LoadFailure> ClassifyLoadError(const GError* error) {
    if (!error)
        return LoadFailure::Other;
    if (error->domain == WEBKIT_NETWORK_ERROR)
        return error->code == WEBKIT_NETWORK_ERROR_CANCELLED ? std::nullopt
                                                             : std::optional(LoadFailure::Other);
    if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR ||
        error->domain == WEBKIT_DOWNLOAD_ERROR)
        return std::nullopt;
    if (error->domain == G_TLS_ERROR)
        return ClassifyTlsError(error->code);
    if (error->domain == G_RESOLVER_ERROR)
        return LoadFailure::NotResolved;
    if (error->domain == G_IO_ERROR)
        return ClassifyIoError(error->code);
    return LoadFailure::Other;
}

std::string ErrorPageHtml(LoadFailure failure, const std::string& address, std::optional<int> retrySeconds) {
    std::string page =
        "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>无法打开页面</title>";
    page += style;
    page += "</head><body><div class=\"card\"><h1>页面暂时无法打开</h1><p class=\"what\">";
    page += Sentence(failure);
    page += "</p><p class=\"address\">";
    page += Escaped(address);
    // The button loads the address again as any link would; only a web address is ever made a link.
    page += "</p><a class=\"retry\" id=\"retry\"";
    if (IsWebAddress(address))
        page += " href=\"" + Escaped(address) + "\"";
    page += ">重试</a><p class=\"countdown\" id=\"countdown\"></p></div>";
    if (retrySeconds) {
        // The count-down runs in the page, so it costs nothing once the page is gone.
        page += "<script>(function () { var left = " + std::to_string(*retrySeconds) +
                "; var line = document.getElementById('countdown');"
                " function show() { line.textContent = left > 0 ? left + ' 秒后自动重试' : '正在重试…'; }"
                " show(); var timer = setInterval(function () { left -= 1; show();"
                " if (left <= 0) clearInterval(timer); }, 1000); })();</script>";
    }
    page += "</body></html>";
    return page;
}

} // namespace platform::x11

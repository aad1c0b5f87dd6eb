#include "platform/gtk/web/error_page.h"

#include "platform/support/glib_handles.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string_view>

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

bool IsWebAddress(const std::string& address) {
    return g_str_has_prefix(address.c_str(), "https://") || g_str_has_prefix(address.c_str(), "http://");
}

std::string Escaped(const std::string& text) {
    GCharPtr escaped(g_markup_escape_text(text.c_str(), gssize(text.size())));
    return escaped.get();
}

// A script string literal that says `text`, whatever it holds; "<" goes as an escape, so the text can never
// end the script element.
std::string ScriptString(std::string_view text) {
    std::string literal = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '\'' || c == '<' || byte < 0x20) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            literal += escape;
        } else {
            literal += c;
        }
    }
    return literal + "'";
}

// The count-down's sentence as a script expression of `left`, the seconds, put where the sentence has "%1".
std::string CountDownExpression(std::string_view sentence) {
    const std::size_t at = sentence.find("%1");
    if (at == std::string_view::npos)
        return ScriptString(sentence);
    std::string expression = "left";
    if (at > 0)
        expression = ScriptString(sentence.substr(0, at)) + " + " + expression;
    if (at + 2 < sentence.size())
        expression += " + " + ScriptString(sentence.substr(at + 2));
    return expression;
}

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

std::string ErrorPageHtml(const ErrorPageText& text, LoadFailure failure, const std::string& address,
                          std::optional<int> retrySeconds) {
    const auto sentence = text.sentences.find(failure);
    std::string page = "<!DOCTYPE html><html lang=\"" + Escaped(text.language) +
                       "\"><head><meta charset=\"utf-8\"><title>" + Escaped(text.title) + "</title>";
    page += "<style>\n" + text.style + "</style>";
    page += "</head><body><div class=\"card\"><h1>" + Escaped(text.heading) + "</h1><p class=\"what\">";
    page += Escaped(sentence == text.sentences.end() ? std::string() : sentence->second);
    page += "</p><p class=\"address\">";
    page += Escaped(address);
    // The button loads the address again as any link would; only a web address is ever made a link.
    page += "</p><a class=\"retry\" id=\"retry\"";
    if (IsWebAddress(address))
        page += " href=\"" + Escaped(address) + "\"";
    page += ">" + Escaped(text.retry) + "</a><p class=\"countdown\" id=\"countdown\"></p></div>";
    if (retrySeconds) {
        // The count-down runs in the page, so it costs nothing once the page is gone.
        page += "<script>(function () { var left = " + std::to_string(*retrySeconds) +
                "; var line = document.getElementById('countdown');"
                " function show() { line.textContent = left > 0 ? " +
                CountDownExpression(text.countDown) + " : " + ScriptString(text.retrying) +
                "; }"
                " show(); var timer = setInterval(function () { left -= 1; show();"
                " if (left <= 0) clearInterval(timer); }, 1000); })();</script>";
    }
    page += "</body></html>";
    return page;
}

std::string ErrorPageHtml(LoadFailure failure, const std::string& address, std::optional<int> retrySeconds) {
    return ErrorPageHtml(ProgramErrorPageText(), failure, address, retrySeconds);
}

} // namespace platform::x11

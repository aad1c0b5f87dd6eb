/*
 * Gathers the error page's words and style sheet from the program's resources into one
 * ErrorPageText. Each part is looked up by its number, and the sentences are filled in afterwards,
 * one for each LoadFailure. A missing resource leaves its text empty and stops nothing, so the
 * result always comes back whole.
 */
#include "platform/gtk/web/error_page.h"

#include "platform/resources/resource_table.h"
#include "platform/resources/string_table.h"

namespace platform::x11 {

namespace {

// The numbers the program's resource script gives the page's style sheet and texts.
constexpr int styleNumber = 200;
constexpr int languageNumber = 201;
constexpr int titleNumber = 202;
constexpr int headingNumber = 203;
constexpr int retryNumber = 204;
constexpr int countDownNumber = 205;
constexpr int retryingNumber = 206;

// Other leaves the switch by break, so it shares 217 with a value outside the enum.
int SentenceNumber(LoadFailure failure) {
    switch (failure) {
    case LoadFailure::Refused:
        return 210;
    case LoadFailure::Reset:
        return 211;
    case LoadFailure::NotResolved:
        return 212;
    case LoadFailure::TimedOut:
        return 213;
    case LoadFailure::Untrusted:
        return 214;
    case LoadFailure::NoNetwork:
        return 215;
    case LoadFailure::ProcessEnded:
        return 216;
    case LoadFailure::Other:
        break;
    }
    return 217;
}

std::string Text(int number) {
    return LoadResourceString(number).value_or("");
}

} // namespace

ErrorPageText ProgramErrorPageText() {
    ErrorPageText text{
        .language = Text(languageNumber),
        .title = Text(titleNumber),
        .heading = Text(headingNumber),
        .retry = Text(retryNumber),
        .countDown = Text(countDownNumber),
        .retrying = Text(retryingNumber),
        .sentences = {},
        .style = std::string(FindHtmlResource(styleNumber).value_or("")),
    };
    // This list is kept by hand: a failure added to LoadFailure needs an entry here as well as a
    // case above, or the map has no sentence for it.
    for (LoadFailure failure :
         {LoadFailure::Refused, LoadFailure::Reset, LoadFailure::NotResolved, LoadFailure::TimedOut,
          LoadFailure::Untrusted, LoadFailure::NoNetwork, LoadFailure::ProcessEnded, LoadFailure::Other})
        text.sentences[failure] = Text(SentenceNumber(failure));
    return text;
}

} // namespace platform::x11

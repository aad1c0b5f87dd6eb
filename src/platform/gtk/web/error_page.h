// The launcher's own page for a load that failed: what failed in the player's words, the address, a retry
// button and the count-down to the next automatic try. The words and the style are the program's resources;
// this puts them together with the address and the count-down.
#pragma once

#include <glib.h>

#include <map>
#include <optional>
#include <string>

namespace platform::x11 {

enum class LoadFailure { Refused, Reset, NotResolved, TimedOut, Untrusted, NoNetwork, ProcessEnded, Other };

// What a failed load's error means; nothing when the launcher stopped the load itself (a cancelled load, a
// navigation ignored by policy, a download or plug-in taking it over), which is no failure.
std::optional<LoadFailure> ClassifyLoadError(const GError* error);

// The page's words and style sheet, as they go into the page.
struct ErrorPageText {
    std::string language; // of the words, as the page declares it
    std::string title;
    std::string heading;
    std::string retry;     // the button
    std::string countDown; // "%1" stands for the seconds left
    std::string retrying;  // the count-down at nought
    std::map<LoadFailure, std::string> sentences;
    std::string style;
};

// The program's own, from its string table and its page style (an empty text where one is missing).
ErrorPageText ProgramErrorPageText();

// The page, for `address`, counting down `retrySeconds` to the next automatic try (none: no automatic try).
std::string ErrorPageHtml(const ErrorPageText& text, LoadFailure failure, const std::string& address,
                          std::optional<int> retrySeconds);
// The same in the program's own words.
std::string ErrorPageHtml(LoadFailure failure, const std::string& address, std::optional<int> retrySeconds);

} // namespace platform::x11

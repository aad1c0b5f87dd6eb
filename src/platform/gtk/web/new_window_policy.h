// Where a page's request for a new window goes: the player's own web browser, for a web address the player
// asked for with a press, at most once per press; nowhere otherwise.
#pragma once

#include <string>
#include <string_view>

namespace platform::x11 {

// True for an http or https address with something after the scheme.
bool IsWebAddress(std::string_view address);

class NewWindowPolicy {
public:
    // A click or key press of the player's in the view.
    void PlayerPressed() { pressUnused = true; }
    // Whether the request may leave for the player's browser; a yes uses up the press it answers.
    bool Allow(std::string_view address, bool userGesture);

private:
    bool pressUnused = false;
};

// Hands the address to the desktop's handler for its scheme, as one argument and never through a shell.
void OpenInPlayersBrowser(const std::string& address);

} // namespace platform::x11

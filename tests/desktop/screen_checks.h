// What the screen shows of the launcher on the demo site, read from a grab: the checks the desktop tests and
// the scripted tour wait on before they look or take a picture.
#pragma once

#include "launcher_desktop.h"

namespace desktop {

// Where the login page sits in the login panel.
inline constexpr Rect pageInPanel{270, 141, 631, 444};
// The game window's title bar, above its page.
inline constexpr int titleBarHeight = 30;

// The login page drawn in the panel of a login window at `login`: its moon and its sign-in button.
bool LoginPageDrawn(const Image& screen, const Rect& login);
// The game page drawn in a page area whose top-left corner is `page`: its stage picture and the frame of its
// status box.
bool GamePageDrawn(const Image& screen, Point page);
// A confirmation dialog at `dialog` drawn: its OK and Cancel pictures in their normal slices.
bool QuestionDrawn(const Image& screen, const Rect& dialog);
// The title bar of a game window at `game` laid out for its width: each button's normal slice at its place,
// the restore button while maximised and the maximise button in normal mode.
bool TitleBarLaidOut(const Image& screen, const Rect& game, bool maximised);

} // namespace desktop

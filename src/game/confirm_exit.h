// Leaving the game, after the player confirms it: the close buttons and the tray menu all ask this way.
#pragma once

// Asks the exit question; on OK posts the quit message with exit code 16, which ends the program.
void ConfirmExit();

inline constexpr int exitCodeAfterConfirmedExit = 16;

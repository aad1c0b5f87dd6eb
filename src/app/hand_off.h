// The switch between the login screen and the game window, and the one game window's life.
#pragma once

#include <string>

class CGameDialog;

// The one game window, made hidden on first use.
CGameDialog* GetGameWindow();
// Opens a game address in the game window, shows it and hides the login screen.
void OpenGame(const std::u16string& address);
// Closes the game window and brings back the login screen with its page reloaded.
void ReturnToLogin();
// Closes and deletes the game window, if there is one.
void CloseGameWindow();
// Whether a caught game address may open: only web addresses, whatever a page chose.
bool IsOpenableGameAddress(const std::u16string& address);

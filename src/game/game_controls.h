// The game window's control numbers and the numbers of its images, shared by the files of CGameDialog.
#pragma once

#include "platform/contract/win_types.h"

namespace game {

inline constexpr int browserId = 1000;
inline constexpr int closeId = 1001;
inline constexpr int titleImageId = 1002;
inline constexpr int minimizeId = 1003;
inline constexpr int fullScreenId = 1004;
inline constexpr int bossKeyId = 1005;
inline constexpr int cleanCacheId = 1006;
inline constexpr int refreshId = 1007;
inline constexpr int changeServerId = 1008;
inline constexpr int maximizeId = 1009;
inline constexpr int restoreId = 1011;
inline constexpr int exitMenuId = 1013;

inline constexpr UINT trayNotifyMessage = WM_USER + 101;
inline constexpr UINT trayIconId = 128;
inline constexpr int appIconNumber = 128;
inline constexpr int titleBarBitmapNumber = 136;
inline constexpr int titleImageBitmapNumber = 141;

inline constexpr int titleBarHeight = 30;
inline constexpr int normalWidth = 1000;
inline constexpr int normalHeight = 700;

} // namespace game

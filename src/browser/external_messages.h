// The messages the web-process extension sends to the launcher about window.external.
#pragma once

// Sent once for every script read of window.external, so the launcher hands out its external object (one
// reference added) for the page that asked. No reply is expected.
// Parameters: GVariant "(tb)": the asking frame's id and whether it is the page's main frame.
inline constexpr char getExternalMessageName[] = "yunzhan.get-external";
inline constexpr char getExternalMessageParameters[] = "(tb)";

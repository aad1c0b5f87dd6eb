// The messages the web-process extension sends to the launcher about window.external.
#pragma once

// Sent once for every script read of window.external, in any frame, so the launcher hands out its external
// object (one reference added) for the page that asked. It carries nothing; no reply is expected.
inline constexpr char getExternalMessageName[] = "yunzhan.get-external";

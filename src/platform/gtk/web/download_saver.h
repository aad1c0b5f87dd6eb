// Downloads a page starts are saved only where the player chooses in a save dialog, through a temporary file
// beside the target that takes the target's name only once the whole file has arrived.
#pragma once

#include <webkit2/webkit2.h>

namespace platform::x11 {

// Takes charge of a download the engine has just started (the context's "download-started").
void SaveWhereThePlayerChooses(WebKitDownload* download);

// A page answered with a type the view cannot show becomes a download, as in a browser (the engine would drop
// it); true when this took the decision.
bool DownloadWhatTheViewCannotShow(WebKitResponsePolicyDecision* decision);

} // namespace platform::x11

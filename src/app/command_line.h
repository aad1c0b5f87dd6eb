// The launcher's command line: it takes no arguments but the requests for its help and its version.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace app {

// The help paragraph and the version line, as printed.
std::string HelpText();
std::string VersionText();

// Answers --help and --version on `out`, anything else with the help on `err`; the exit status when the
// program ends here, nothing when it runs the launcher (no arguments).
std::optional<int> AnswerCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                     std::ostream& err);

} // namespace app

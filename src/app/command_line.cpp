/*
 * Decides from the arguments alone whether the program ends at once or goes on to start the
 * launcher. The result is an exit status, or nothing to go on; main asks before it opens a
 * display, so help and version work without one.
 */
#include "app/command_line.h"

#include <algorithm>

#ifndef YUNZHAN_VERSION
#error "YUNZHAN_VERSION comes from the project's version in CMake"
#endif

namespace app {

namespace {

// What scripts and desktop tools conventionally send; an unknown argument is a mistake, never ignored.
constexpr int usageError = 2;

bool Is(const std::string& argument, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return argument == name; });
}

} // namespace

std::string HelpText() {
    return "Usage: yunzhan [--help | --version]\n"
           "Starts the desktop launcher of 云栈寒石录: the login screen with the operator's login page, then "
           "the game window once you have signed in. F10 hides and shows the game, F11 switches full screen. "
           "It takes no other arguments; --help prints this text and --version the launcher's version.\n";
}

std::string VersionText() {
    // Starting from a std::string makes each + a string concatenation rather than pointer
    // arithmetic.
    return std::string("yunzhan ") + YUNZHAN_VERSION + "\n";
}

std::optional<int> AnswerCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                     std::ostream& err) {
    if (arguments.empty())
        return std::nullopt;
    // All arguments are checked before anything is printed: "--version --foo" writes only the help
    // to `err` and returns 2.
    const bool allKnown = std::all_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return Is(argument, {"--help", "-h", "--version"});
    });
    if (!allKnown) {
        err << HelpText();
        return usageError;
    }
    // Help wins over version, whatever their order.
    const bool help = std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return Is(argument, {"--help", "-h"});
    });
    out << (help ? HelpText() : VersionText());
    return 0;
}

} // namespace app

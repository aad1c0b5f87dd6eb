// The string tables of the resource script: the program's texts by number, in UTF-8 as the script holds them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The text with this number from the embedded resource script, or nullopt if there is none.
std::optional<std::string> LoadResourceString(int number);

// Every well-formed string of a script's string tables; a malformed line is left out, and of two strings with
// one number the first is kept.
std::map<int, std::string> ParseStringTables(std::string_view script);

} // namespace platform

// The launcher's SQLite files that can break (a crash in the middle of a write, a disk error, any garbage):
// checked at start, before their owner opens them, and set aside beside themselves when broken, never
// deleted.
#pragma once

#include <optional>
#include <string>

namespace platform {

enum class DatabaseHealth { Missing, Sound, Broken };

// Cheap enough for start-up: the header, then a read-only quick check of the pages. An empty file is SQLite's
// empty database; a database another process is writing, or one whose hot journal its owner will roll back,
// is not judged broken.
DatabaseHealth CheckDatabase(const std::string& path);

// When the database is broken, renames it with its journal, write-ahead log and shared memory (which belong
// to it: left behind, they would be replayed into the new database) to path + ".corrupt" (".corrupt.2" and
// on when taken, so nothing is ever replaced), says so in one line on standard error and returns the new
// name. Nothing when it is sound or missing, or could not be moved.
std::optional<std::string> SetAsideBrokenDatabase(const std::string& path);

} // namespace platform

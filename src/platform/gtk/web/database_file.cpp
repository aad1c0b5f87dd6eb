#include "platform/gtk/web/database_file.h"

#include "platform/support/c_handle.h"
#include "platform/support/unique_fd.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace platform {

namespace {

constexpr char header[] = "SQLite format 3"; // and its terminating zero: 16 bytes
constexpr std::size_t headerSize = 100;
constexpr const char* companions[] = {"-journal", "-wal", "-shm"};

using OpenDatabase = CHandle<sqlite3, sqlite3_close_v2>;
using Statement = CHandle<sqlite3_stmt, sqlite3_finalize>;

bool Exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

// How the pages are to be read, once the header is fine.
enum class Reading { Shared, Immutable };

// Missing, Sound for an empty file, Broken unless the file starts with a database header; otherwise how the
// pages are to be read.
std::variant<DatabaseHealth, Reading> CheckHeader(const std::string& path) {
    const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file)
        return errno == ENOENT ? DatabaseHealth::Missing : DatabaseHealth::Broken;
    struct stat status;
    if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return DatabaseHealth::Broken;
    if (status.st_size == 0)
        return DatabaseHealth::Sound;
    char start[headerSize];
    std::size_t got = 0;
    while (got < headerSize) {
        const ssize_t count = pread(file.Get(), start + got, headerSize - got, off_t(got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        got += std::size_t(count);
    }
    if (got < headerSize || std::memcmp(start, header, sizeof(header)) != 0)
        return DatabaseHealth::Broken;
    // A reader of a database in write-ahead-log mode makes its log and shared memory beside it. With no log
    // there, the file is the whole database and is read as it lies, so nothing new appears in the folder; a
    // log there is its owner's to replay, and a reader shares it.
    const bool writeAheadLog = start[18] == 2 && start[19] == 2;
    return writeAheadLog && !Exists(path + "-wal") ? Reading::Immutable : Reading::Shared;
}

// An SQLite URI for the file, every byte but the plainest escaped, so that no name adds a parameter.
std::string UriFor(const std::string& path, const char* parameters) {
    std::string uri = "file:";
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            uri.push_back(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof(escaped), "%%%02X", unsigned(static_cast<unsigned char>(c)));
            uri += escaped;
        }
    }
    return uri + "?" + parameters;
}

// What an SQLite failure says about the file: damage, or only that it cannot be judged now.
DatabaseHealth HealthFromError(int code) {
    switch (code & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_FORMAT:
        return DatabaseHealth::Broken;
    default: // busy, locked, a hot journal a read-only reader may not roll back, no memory
        return DatabaseHealth::Sound;
    }
}

DatabaseHealth CheckPages(const std::string& path, Reading reading) {
    const std::string uri = UriFor(path, reading == Reading::Immutable ? "mode=ro&immutable=1" : "mode=ro");
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    const OpenDatabase database(raw);
    if (opened != SQLITE_OK)
        return HealthFromError(opened);
    sqlite3_stmt* rawStatement = nullptr;
    const int prepared =
        sqlite3_prepare_v2(database.get(), "PRAGMA quick_check(1)", -1, &rawStatement, nullptr);
    const Statement statement(rawStatement);
    if (prepared != SQLITE_OK)
        return HealthFromError(sqlite3_extended_errcode(database.get()));
    const int stepped = sqlite3_step(statement.get());
    if (stepped != SQLITE_ROW)
        return HealthFromError(sqlite3_extended_errcode(database.get()));
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    return verdict && std::strcmp(verdict, "ok") == 0 ? DatabaseHealth::Sound : DatabaseHealth::Broken;
}

// Moves from to to unless to exists; false with errno set otherwise.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot refuse to replace: a new link fails when the name is taken.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    return unlink(from.c_str()) == 0;
}

std::string AsideName(const std::string& path, int attempt) {
    return path + ".corrupt" + (attempt == 1 ? "" : "." + std::to_string(attempt));
}

// A name for the database whose companions' names are free as well.
bool NameIsFree(const std::string& aside) {
    if (Exists(aside))
        return false;
    for (const char* companion : companions)
        if (Exists(aside + companion))
            return false;
    return true;
}

} // namespace

DatabaseHealth CheckDatabase(const std::string& path) {
    const std::variant<DatabaseHealth, Reading> header = CheckHeader(path);
    if (const DatabaseHealth* health = std::get_if<DatabaseHealth>(&header))
        return *health;
    return CheckPages(path, std::get<Reading>(header));
}

std::optional<std::string> SetAsideBrokenDatabase(const std::string& path) {
    if (CheckDatabase(path) != DatabaseHealth::Broken)
        return std::nullopt;
    constexpr int attempts = 1000;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const std::string aside = AsideName(path, attempt);
        if (!NameIsFree(aside))
            continue;
        if (!RenameWithoutReplacing(path, aside)) {
            if (errno == EEXIST)
                continue;
            std::fprintf(stderr, "yunzhan: %s is broken and cannot be set aside: %s\n", path.c_str(),
                         std::strerror(errno));
            return std::nullopt;
        }
        for (const char* companion : companions)
            if (Exists(path + companion))
                RenameWithoutReplacing(path + companion, aside + companion);
        std::fprintf(stderr, "yunzhan: %s is broken; set aside as %s\n", path.c_str(), aside.c_str());
        return aside;
    }
    std::fprintf(stderr, "yunzhan: %s is broken and every name to set it aside is taken\n", path.c_str());
    return std::nullopt;
}

} // namespace platform

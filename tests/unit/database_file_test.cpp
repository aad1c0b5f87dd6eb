// The start-up check of the launcher's databases on real files: what is judged broken, what is set aside and
// under which name, and that a sound database and everything beside it are left exactly as they are.
#include "platform/gtk/web/database_file.h"
#include "unit/cache_test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::CheckDatabase;
using platform::DatabaseHealth;
using platform::SetAsideBrokenDatabase;

// Builds database files in a temporary folder, damages some of them and compares what
// CheckDatabase and SetAsideBrokenDatabase report with what is then on disk. MakeDatabase writes a
// genuine SQLite file, and ReadAll and WriteAll cut or overwrite its bytes to make broken
// variants. Where a test must show that nothing moved or changed, Snapshot is taken before the
// call and compared after it, which reveals a new, lost, renamed or altered entry at once.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The stream is a temporary, so it is flushed and closed by the end of
// the statement and the next line can already read the bytes.
void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every entry of a folder with its contents, to show that nothing was touched.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // The map is sorted by name, so two snapshots compare equal whatever order the directory
    // iterator gives.
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        entries[entry.path().filename().string()] = ReadAll(entry.path());
    return entries;
}

// A cookie store of some hundred kilobytes, spread over many pages, as the engine keeps one.
bool MakeDatabase(const fs::path& path, bool writeAheadLog = false, int rows = 2000) {
    sqlite3* database = nullptr;
    if (sqlite3_open(path.c_str(), &database) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed;
        // closing null does nothing.
        sqlite3_close(database);
        return false;
    }
    std::ostringstream script;
    // SQLite cannot switch to the write-ahead log inside a transaction, so this stands before
    // BEGIN. The mode is stored in the file and holds for later connections too.
    if (writeAheadLog)
        script << "PRAGMA journal_mode=WAL;";
    // A single transaction covers the whole script; otherwise each INSERT would commit, and sync,
    // by itself.
    script << "BEGIN; CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT, host TEXT);"
           << "CREATE INDEX by_host ON moz_cookies (host);";
    // Values run from 40 to 89 characters. Row 60, for example, gets the name session60, fifty
    // times the letter i (60 % 26 is 8) and host60.test.
    for (int row = 0; row < rows; ++row)
        script << "INSERT INTO moz_cookies (name, value, host) VALUES ('session" << row << "', '"
               << std::string(40 + row % 50, char('a' + row % 26)) << "', 'host" << row % 97 << ".test');";
    script << "COMMIT;";
    const bool made = sqlite3_exec(database, script.str().c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // The close comes first in the expression so that it also runs after a failed script. Closing
    // the last connection folds a write-ahead log back into the main file, so the file is complete
    // when the tests copy it.
    return sqlite3_close(database) == SQLITE_OK && made;
}

class DatabaseFileTest : public ::testing::Test {
protected:
    fs::path Path(const std::string& name) const { return temp.root / name; }

    cachetest::TemporaryFolder temp;
};

TEST_F(DatabaseFileTest, HealthOfRealFiles) {
    ASSERT_TRUE(MakeDatabase(Path("sound.sqlite")));
    const std::string sound = ReadAll(Path("sound.sqlite"));
    // More than sixteen pages of 4096 bytes, so that half the file still lacks real pages and a
    // second page exists to be overwritten.
    ASSERT_GT(sound.size(), 64u * 1024);
    constexpr std::size_t pageSize = 4096;

    WriteAll(Path("garbage.sqlite"), std::string(5000, '\x5A') + "not a database");
    WriteAll(Path("empty.sqlite"), "");
    // SQLite's header is 100 bytes long, so 60 bytes begin correctly but stop inside it.
    WriteAll(Path("header-only.sqlite"), sound.substr(0, 60));
    // The header survives whole and still describes the full file, so the damage lies in the pages
    // that are gone.
    WriteAll(Path("truncated.sqlite"), sound.substr(0, sound.size() / 2));
    std::string scribbled = sound;
    // Overwrites bytes 4096 to 8191, the second page. The first page, with the header, stays
    // intact, so looking at the start of the file is not enough to find the damage.
    std::fill_n(scribbled.begin() + pageSize, pageSize, '\xFF');
    WriteAll(Path("scribbled.sqlite"), scribbled);
    fs::create_directory(Path("folder.sqlite"));

    struct Case {
        const char* name;
        DatabaseHealth health;
    } cases[] = {
        {"sound.sqlite", DatabaseHealth::Sound},
        {"missing.sqlite", DatabaseHealth::Missing},
        // SQLite's own empty database: the engine makes its tables in it.
        {"empty.sqlite", DatabaseHealth::Sound},
        {"garbage.sqlite", DatabaseHealth::Broken},
        {"header-only.sqlite", DatabaseHealth::Broken},
        {"truncated.sqlite", DatabaseHealth::Broken},
        {"scribbled.sqlite", DatabaseHealth::Broken},
        {"folder.sqlite", DatabaseHealth::Broken},
    };
    for (const Case& test : cases)
        EXPECT_EQ(CheckDatabase(Path(test.name).string()), test.health) << test.name;
}

TEST_F(DatabaseFileTest, ASoundDatabaseAndItsFolderAreLeftExactlyAsTheyAre) {
    const fs::path folder = Path("Cookies");
    fs::create_directory(folder);
    ASSERT_TRUE(MakeDatabase(folder / "cookies.sqlite"));
    // An older set-aside file stands beside the sound one, so that a check which tidied up or
    // replaced it would show in the snapshot.
    WriteAll(folder / "cookies.sqlite.corrupt", "an older broken store");
    const auto before = Snapshot(folder);
    // Rewriting the same bytes would pass the snapshot comparison; the modification time catches
    // that.
    const auto modified = fs::last_write_time(folder / "cookies.sqlite");

    EXPECT_EQ(SetAsideBrokenDatabase((folder / "cookies.sqlite").string()), std::nullopt);
    EXPECT_EQ(Snapshot(folder), before);
    EXPECT_EQ(fs::last_write_time(folder / "cookies.sqlite"), modified);
}

TEST_F(DatabaseFileTest, CheckingLeavesNothingNewInTheFolder) {
    // Opening a write-ahead-log database normally creates -wal and -shm files beside it. The odd
    // names hold characters that have a meaning in an SQLite URI (?, &, # and %) or are not valid
    // UTF-8, so the path must reach the right file unaltered.
    const struct {
        const char* name;
        bool writeAheadLog;
        bool scribbled;
    } cases[] = {
        {"rollback.sqlite", false, false},          {"log.sqlite", true, false},
        {"broken log.sqlite", true, true},          {"odd ?mode=rw&immutable=0#%41.sqlite", false, false},
        {"\xFF\xC3 not UTF-8.sqlite", true, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path folder = Path("folder");
        // The cases share one folder name, so each starts by removing what the previous one left.
        fs::remove_all(folder);
        fs::create_directory(folder);
        ASSERT_TRUE(MakeDatabase(folder / test.name, test.writeAheadLog));
        if (test.scribbled) {
            std::string bytes = ReadAll(folder / test.name);
            std::fill_n(bytes.begin() + 4096, 4096, '\xFF');
            WriteAll(folder / test.name, bytes);
        }
        // Taken after MakeDatabase has closed its connection, so a difference later can only come
        // from the check.
        const auto before = Snapshot(folder);
        EXPECT_EQ(CheckDatabase((folder / test.name).string()),
                  test.scribbled ? DatabaseHealth::Broken : DatabaseHealth::Sound);
        EXPECT_EQ(Snapshot(folder), before);
    }
}

TEST_F(DatabaseFileTest, ADatabaseAnotherConnectionIsWritingIsNotBroken) {
    ASSERT_TRUE(MakeDatabase(Path("busy.sqlite")));
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(Path("busy.sqlite").c_str(), &writer), SQLITE_OK);
    // In rollback-journal mode an exclusive transaction keeps other connections from reading. The
    // check therefore meets a lock, which must not be taken for damage. The deletion of ids 1 to
    // 99 stays uncommitted.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE; DELETE FROM moz_cookies WHERE id < 100;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(CheckDatabase(Path("busy.sqlite").string()), DatabaseHealth::Sound);
    EXPECT_EQ(SetAsideBrokenDatabase(Path("busy.sqlite").string()), std::nullopt);
    EXPECT_TRUE(fs::exists(Path("busy.sqlite")));
    // The writer gives up its lock and handle before the fixture is torn down.
    sqlite3_exec(writer, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
}

TEST_F(DatabaseFileTest, ABrokenDatabaseGoesAsideWithItsCompanionsAndNothingElseMoves) {
    const fs::path folder = Path("Cookies");
    fs::create_directory(folder);
    const std::string garbage(3000, '\x01');
    WriteAll(folder / "cookies.sqlite", garbage);
    WriteAll(folder / "cookies.sqlite-journal", "its journal");
    WriteAll(folder / "cookies.sqlite-wal", "its log");
    // This name begins with the database's full name, so matching companions by prefix instead of
    // by exact suffix would wrongly move it.
    WriteAll(folder / "cookies.sqlite2", "a namesake");
    WriteAll(folder / "other.sqlite-journal", "another database's journal");

    testing::internal::CaptureStderr();
    const std::optional<std::string> aside = SetAsideBrokenDatabase((folder / "cookies.sqlite").string());
    const std::string said = testing::internal::GetCapturedStderr();

    // Asserted rather than expected, because the value is dereferenced below.
    ASSERT_EQ(aside, (folder / "cookies.sqlite.corrupt").string());
    // The companion suffix comes after .corrupt, so SQLite's naming still pairs the journal and
    // the log with the database they belong to.
    const std::map<std::string, std::string> expected = {
        {"cookies.sqlite.corrupt", garbage},
        {"cookies.sqlite.corrupt-journal", "its journal"},
        {"cookies.sqlite.corrupt-wal", "its log"},
        {"cookies.sqlite2", "a namesake"},
        {"other.sqlite-journal", "another database's journal"},
    };
    EXPECT_EQ(Snapshot(folder), expected);
    // The move is reported on stderr in exactly one line, which names the new path.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(*aside), std::string::npos) << said;
}

TEST_F(DatabaseFileTest, AnEarlierSetAsideFileIsNeverReplaced) {
    // The first free name wins: db.corrupt, then db.corrupt.2, then db.corrupt.3. In the last case
    // db.corrupt itself is free but its -wal name is taken; using it would pair the earlier log
    // with the new file, so the number goes up to 2.
    struct Case {
        const char* name;
        std::vector<std::string> taken; // names that exist before, kept as they are
        const char* aside;
    } cases[] = {
        {"first time", {}, "db.corrupt"},
        {"one before", {"db.corrupt"}, "db.corrupt.2"},
        {"two before", {"db.corrupt", "db.corrupt.2"}, "db.corrupt.3"},
        {"only a companion name taken", {"db.corrupt-wal"}, "db.corrupt.2"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path folder = Path(test.name);
        fs::create_directory(folder);
        WriteAll(folder / "db", "garbage");
        for (const std::string& taken : test.taken)
            WriteAll(folder / taken, "earlier " + taken);
        testing::internal::CaptureStderr();
        EXPECT_EQ(SetAsideBrokenDatabase((folder / "db").string()), (folder / test.aside).string());
        // Ends the capture and drops the text; GoogleTest allows only one stderr capture at a
        // time, so the next case could not start its own otherwise.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadAll(folder / test.aside), "garbage");
        EXPECT_FALSE(fs::exists(folder / "db"));
        for (const std::string& taken : test.taken)
            EXPECT_EQ(ReadAll(folder / taken), "earlier " + taken) << taken;
    }
}

TEST_F(DatabaseFileTest, AMissingDatabaseIsNothingToSetAside) {
    // A journal alone does not count as a database: the result is empty and the journal keeps its
    // name.
    WriteAll(Path("db-journal"), "a journal without its database");
    EXPECT_EQ(SetAsideBrokenDatabase(Path("db").string()), std::nullopt);
    EXPECT_EQ(Snapshot(temp.root),
              (std::map<std::string, std::string>{{"db-journal", "a journal without its database"}}));
}

} // namespace

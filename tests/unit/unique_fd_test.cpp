// The descriptor holders: each closes what it holds exactly once, when its last owner goes. A pipe shows it:
// its reading end sees the end of the stream only once every writing end is closed.
#include "platform/support/unique_fd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <utility>

namespace {

using platform::UniqueDir;
using platform::UniqueFd;

struct Pipe {
    Pipe() {
        int ends[2];
        EXPECT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
        reading = UniqueFd(ends[0]);
        writing = ends[1];
    }
    // Whether every writing end is closed: the read sees the end instead of "nothing yet".
    bool WritingEndClosed() const {
        char byte;
        return read(reading.Get(), &byte, 1) == 0;
    }
    UniqueFd reading;
    int writing = -1;
};

TEST(UniqueFdTest, TheLastOwnerClosesTheDescriptorAndOnlyThen) {
    struct Case {
        const char* what;
        std::function<void(int fd, std::function<void()> check)> run; // check runs while an owner is alive
    };
    const Case cases[] = {
        {"one owner",
         [](int fd, auto check) {
             UniqueFd owner(fd);
             check();
         }},
        {"moved into a new owner",
         [](int fd, auto check) {
             UniqueFd second;
             {
                 UniqueFd first(fd);
                 second = std::move(first);
                 EXPECT_FALSE(first); // NOLINT(bugprone-use-after-move): the moved-from holder is checked
             }
             check();
         }},
        {"move-constructed",
         [](int fd, auto check) {
             std::optional<UniqueFd> first(std::in_place, fd);
             UniqueFd second(std::move(*first));
             first.reset();
             check();
         }},
    };
    for (const Case& test : cases) {
        Pipe pipe;
        bool checked = false;
        test.run(pipe.writing, [&] {
            EXPECT_FALSE(pipe.WritingEndClosed()) << test.what;
            checked = true;
        });
        EXPECT_TRUE(checked) << test.what;
        EXPECT_TRUE(pipe.WritingEndClosed()) << test.what;
        // Closed once: the number is no longer open in this process.
        EXPECT_EQ(fcntl(pipe.writing, F_GETFD), -1) << test.what;
    }
}

TEST(UniqueFdTest, ResetClosesTheOldDescriptorAndKeepsTheNew) {
    Pipe first, second;
    {
        UniqueFd owner(first.writing);
        owner.Reset(second.writing);
        EXPECT_TRUE(first.WritingEndClosed());
        EXPECT_FALSE(second.WritingEndClosed());
        EXPECT_EQ(owner.Get(), second.writing);
    }
    EXPECT_TRUE(second.WritingEndClosed());
}

TEST(UniqueFdTest, AReleasedDescriptorStaysOpen) {
    Pipe pipe;
    {
        UniqueFd owner(pipe.writing);
        EXPECT_EQ(owner.Release(), pipe.writing);
        EXPECT_FALSE(owner);
    }
    EXPECT_FALSE(pipe.WritingEndClosed());
    close(pipe.writing);
    EXPECT_TRUE(pipe.WritingEndClosed());
}

TEST(UniqueDirTest, TheListingClosesTheDescriptorItWasOpenedOn) {
    UniqueFd folder(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    const int fd = folder.Get();
    {
        UniqueDir listing(fdopendir(fd));
        ASSERT_TRUE(listing);
        folder.Release();
        EXPECT_NE(readdir(listing.get()), nullptr);
    }
    const int flags = fcntl(fd, F_GETFD);
    const int error = errno;
    EXPECT_EQ(flags, -1);
    EXPECT_EQ(error, EBADF);
}

} // namespace

/*
 * Checks when drawing falls back to software, where that decision is remembered and which device
 * files count as render nodes. The choice itself is tested from a table of plain facts, with the
 * variable lookup handed in as a function, so those cases need no graphics device. The mark tests
 * work on real files in a temporary folder: one call works out the path from the environment, and
 * the others read or write the mark at that path. The node tests put ordinary files where a DRM
 * device would be and expect them to be refused.
 */
#include <gtest/gtest.h>

#include "platform/gtk/web/render_node.h"
#include "platform/gtk/web/render_path.h"
#include "platform/support/unique_fd.h"
#include "unit/cache_test_support.h"

#include <fcntl.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using platform::RenderPath;
namespace fs = std::filesystem;

struct ChoiceCase {
    const char* name;
    std::map<std::string, std::string> environment;
    bool usableRenderNode;
    bool markedSoftware;
    RenderPath expected;
};

// The rows fix an order of precedence. A WebKit rendering variable wins whatever its value, so "0"
// counts as much as "1". Next, LIBGL_ALWAYS_SOFTWARE, the mark or a missing node leads to
// software. For LIBGL_ALWAYS_SOFTWARE the value does matter: "0" leaves the decision to the node.
const std::vector<ChoiceCase> choiceCases{
    {"a usable node and no mark keep the engine's path", {}, true, false, RenderPath::EngineDefault},
    {"no usable node draws in software", {}, false, false, RenderPath::Software},
    {"a remembered mark draws in software despite a node", {}, true, true, RenderPath::Software},
    {"the player's dmabuf switch wins over a missing node",
     {{"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}},
     false,
     false,
     RenderPath::PlayerChosen},
    {"the player's dmabuf switch wins over the mark",
     {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}},
     true,
     true,
     RenderPath::PlayerChosen},
    {"forcing the dmabuf renderer is the player's choice",
     {{"WEBKIT_FORCE_DMABUF_RENDERER", "1"}},
     false,
     true,
     RenderPath::PlayerChosen},
    {"compositing off is the player's choice",
     {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}},
     false,
     false,
     RenderPath::PlayerChosen},
    {"compositing forced is the player's choice",
     {{"WEBKIT_FORCE_COMPOSITING_MODE", "1"}},
     true,
     true,
     RenderPath::PlayerChosen},
    {"shared-memory buffers are the player's choice",
     {{"WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1"}},
     false,
     false,
     RenderPath::PlayerChosen},
    {"an empty value is still a choice",
     {{"WEBKIT_DMABUF_RENDERER_DISABLE_GBM", ""}},
     false,
     false,
     RenderPath::PlayerChosen},
    {"software GL from the player means software despite a node",
     {{"LIBGL_ALWAYS_SOFTWARE", "1"}},
     true,
     false,
     RenderPath::Software},
    {"software GL switched off leaves the node's answer",
     {{"LIBGL_ALWAYS_SOFTWARE", "0"}},
     true,
     false,
     RenderPath::EngineDefault},
    {"a WebKit choice wins over software GL",
     {{"LIBGL_ALWAYS_SOFTWARE", "true"}, {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}},
     true,
     false,
     RenderPath::PlayerChosen},
    {"unrelated WebKit variables change nothing",
     {{"WEBKIT_DEBUG", "all"}, {"WEBKIT_INSPECTOR_SERVER", "x"}},
     true,
     false,
     RenderPath::EngineDefault},
};

TEST(RenderPathTest, ChoosesFromThePlayersVariablesTheNodeAndTheMark) {
    for (const ChoiceCase& test : choiceCases) {
        const platform::RenderFacts facts{
            .variable = [&](const char* name) -> const char* {
                auto found = test.environment.find(name);
                // A null pointer stands for an unset variable, as with getenv. Otherwise the
                // pointer leads into the table's own string, which outlives the call.
                return found == test.environment.end() ? nullptr : found->second.c_str();
            },
            .usableRenderNode = test.usableRenderNode,
            .markedSoftware = test.markedSoftware,
        };
        EXPECT_EQ(platform::ChooseRenderPath(facts), test.expected) << test.name;
    }
}

TEST(RenderPathTest, TheMarkLivesInTheConfigFolderAndIsRememberedOnceWritten) {
    cachetest::TemporaryFolder temp;
    // The test does not create "config", so MarkSoftware has to make it as well as the yunzhan
    // folder inside it.
    cachetest::ScopedEnvironment config("XDG_CONFIG_HOME", (temp.root / "config").string());
    const std::optional<std::string> mark = platform::SoftwareMarkFile();
    ASSERT_TRUE(mark);
    EXPECT_EQ(*mark, (temp.root / "config/yunzhan/software-rendering").string());
    EXPECT_FALSE(platform::SoftwareMarked(*mark));
    ASSERT_TRUE(platform::MarkSoftware(*mark)) << "the folder is made with its parents";
    EXPECT_TRUE(platform::SoftwareMarked(*mark));
    EXPECT_TRUE(platform::MarkSoftware(*mark)) << "marking again keeps the mark";
    EXPECT_TRUE(platform::SoftwareMarked(*mark));
}

TEST(RenderPathTest, WithoutAnyHomeThereIsNoMark) {
    // The XDG rules want an absolute path, so a relative value counts as unset and the lookup
    // turns to HOME, which is missing here too.
    cachetest::ScopedEnvironment config("XDG_CONFIG_HOME", "relative/config");
    cachetest::ScopedEnvironment home("HOME", std::nullopt);
    EXPECT_FALSE(platform::SoftwareMarkFile());
}

TEST(RenderPathTest, AConfigFolderThatCannotBeHadNeitherMarksNorBreaks) {
    cachetest::TemporaryFolder temp;
    // A file where the folder should be: not even root can make the folder or read a mark in it.
    const fs::path blocked = temp.root / "config";
    // The unnamed stream is closed at the end of this statement, so the file is in place before
    // the calls below.
    std::ofstream(blocked) << "not a folder";
    cachetest::ScopedEnvironment config("XDG_CONFIG_HOME", blocked.string());
    const std::optional<std::string> mark = platform::SoftwareMarkFile();
    // The path is still given: that the folder cannot be made shows only when MarkSoftware returns
    // false.
    ASSERT_TRUE(mark);
    EXPECT_FALSE(platform::SoftwareMarked(*mark));
    EXPECT_FALSE(platform::MarkSoftware(*mark));
    EXPECT_FALSE(platform::SoftwareMarked(*mark));
}

TEST(RenderPathTest, AFolderWhereTheMarkShouldBeIsNoMark) {
    cachetest::TemporaryFolder temp;
    // Something existing at the mark's path is not enough. A folder there does not count as a
    // mark, and marking must report failure instead of taking it for one.
    fs::create_directories(temp.root / "yunzhan/software-rendering");
    EXPECT_FALSE(platform::SoftwareMarked((temp.root / "yunzhan/software-rendering").string()));
    EXPECT_FALSE(platform::MarkSoftware((temp.root / "yunzhan/software-rendering").string()));
}

struct DriverCase {
    const char* driver;
    bool softwareOnly;
};

TEST(RenderNodeTest, VirtualDriversAreSoftwareOnly) {
    // "vgem2" shows that the whole name is compared, not its beginning. virtio_gpu stays usable
    // although it serves virtual machines.
    const std::vector<DriverCase> cases{{"vgem", true},    {"vkms", true},     {"i915", false},
                                        {"amdgpu", false}, {"nouveau", false}, {"virtio_gpu", false},
                                        {"vgem2", false}};
    for (const DriverCase& test : cases)
        EXPECT_EQ(platform::IsSoftwareOnlyDriver(test.driver), test.softwareOnly) << test.driver;
}

TEST(RenderNodeTest, FilesThatAreNoDrmDeviceGiveNoUsableNode) {
    cachetest::TemporaryFolder temp;
    EXPECT_FALSE(platform::HasUsableRenderNode((temp.root / "missing").string())) << "no folder";
    EXPECT_FALSE(platform::HasUsableRenderNode(temp.root.string())) << "an empty folder";
    // Opens read-write like a node, but the driver question fails on it.
    std::ofstream(temp.root / "renderD128") << "";
    // Following the link leads to a character device, so this entry differs from the regular file
    // above and still has to be refused.
    fs::create_symlink("/dev/null", temp.root / "renderD129");
    EXPECT_FALSE(platform::HasUsableRenderNode(temp.root.string()));
    platform::UniqueFd devNull(open("/dev/null", O_RDWR | O_CLOEXEC));
    // Without this check a failed open would also yield no driver name, and the test would pass
    // for the wrong reason.
    ASSERT_TRUE(devNull);
    EXPECT_FALSE(platform::DrmDriverName(devNull.Get()));
}

} // namespace

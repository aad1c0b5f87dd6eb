// The tray icon on a desktop whose tray is a StatusNotifierItem host: xfce4-panel's status tray on a session
// bus of the test's own. Clicked like a player clicks it, and moved to the XEmbed tray and back as the
// panel goes and comes.
#include "launcher_fixture.h"

#include <libdbusmenu-glib/client.h>

#include "platform/support/glib_ptr.h"

#include <gio/gio.h>

#include <fstream>

namespace desktop {
namespace {

using platform::AdoptGObject;
using platform::GErrorPtr;
using platform::GObjectPtr;

constexpr char watcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char itemInterface[] = "org.kde.StatusNotifierItem";

// One panel, at the top, holding only the status tray: the plugin that hosts StatusNotifierItems.
constexpr char panelConfig[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";

using VariantPtr = platform::GVariantPtr;

class StatusTrayTest : public ::testing::Test, public LauncherDesktop {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(StartBus(error)) << error;
        launcherEnvironment.emplace_back("DBUS_SESSION_BUS_ADDRESS", BusAddress());
        // The panel's status tray takes the XEmbed tray's selection from any trayer and keeps it until it
        // ends: a test starts trayer itself where it needs one.
        desktopOptions.tray = false;
        ASSERT_TRUE(Start(error)) << error;
    }
    void TearDown() override {
        if (HasFailure())
            std::cerr << "launcher " << (Launcher().IsRunning() ? "running" : "ended") << ", said:\n"
                      << Launcher().Stderr() << "\n";
        Stop();
        panel.reset();
        trayer.reset();
        connection.reset();
        bus.reset();
    }

    std::string BusAddress() const { return "unix:path=" + (folder.Path() / "bus").string(); }

    // The bus daemon reads the panel's settings folder into every service it starts, xfconfd among them.
    std::vector<std::pair<std::string, std::string>> PanelEnvironment() const {
        return {{"DBUS_SESSION_BUS_ADDRESS", BusAddress()},
                {"XDG_CONFIG_HOME", (folder.Path() / "config").string()},
                {"XDG_CACHE_HOME", (folder.Path() / "cache").string()},
                {"XDG_DATA_HOME", (folder.Path() / "data").string()}};
    }

    bool StartBus(std::string& error) {
        const std::filesystem::path channels = folder.Path() / "config/xfce4/xfconf/xfce-perchannel-xml";
        std::filesystem::create_directories(channels);
        std::ofstream(channels / "xfce4-panel.xml") << panelConfig;
        auto started = Process::Start(
            {.argv = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + BusAddress()},
             .environment = PanelEnvironment(),
             .logDir = folder.Path(),
             .name = "dbus-daemon"},
            error);
        if (!started)
            return false;
        bus.emplace(std::move(*started));
        if (!WaitUntil([&] { return Connect(); }, 10s, "the session bus")) {
            error = "the session bus did not start: " + bus->Stderr();
            return false;
        }
        return true;
    }
    bool Connect() {
        if (!std::filesystem::exists(folder.Path() / "bus"))
            return false;
        const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        GError* rawError = nullptr;
        connection = AdoptGObject(
            g_dbus_connection_new_for_address_sync(BusAddress().c_str(), flags, nullptr, nullptr, &rawError));
        GErrorPtr failure(rawError);
        return connection != nullptr;
    }

    ::testing::AssertionResult StartPanel() {
        std::string error;
        auto started = Process::Start({.argv = {"xfce4-panel", "--disable-wm-check"},
                                       .environment =
                                           [&] {
                                               auto environment = PanelEnvironment();
                                               environment.emplace_back("DISPLAY", session->Display());
                                               return environment;
                                           }(),
                                       .logDir = folder.Path(),
                                       .name = "xfce4-panel"},
                                      error);
        if (!started)
            return ::testing::AssertionFailure() << error;
        panel.emplace(std::move(*started));
        ::testing::AssertionResult up =
            WaitUntil([&] { return HasOwner(watcherName) && PanelWindow(); }, 15s, "the panel's watcher");
        if (!up)
            up << " (watcher " << HasOwner(watcherName) << ", window " << PanelWindow().has_value() << ") "
               << panel->Stderr();
        return up;
    }
    void StopPanel() {
        panel->Terminate();
        panel.reset();
    }
    ::testing::AssertionResult StartTrayer() {
        std::string error;
        auto started =
            Process::Start({.argv = {"trayer", "--SetDockType", "true", "--SetPartialStrut", "true", "--edge",
                                     "bottom", "--height", "32", "--transparent", "false"},
                            .environment = {{"DISPLAY", session->Display()}},
                            .logDir = folder.Path(),
                            .name = "trayer"},
                           error);
        if (!started)
            return ::testing::AssertionFailure() << error;
        trayer.emplace(std::move(*started));
        return WaitUntil([&] { return TrayManager(X()).has_value(); }, 10s, "trayer's selection");
    }

    VariantPtr Call(const char* name, const char* path, const char* interface, const char* method,
                    GVariant* parameters) {
        GError* rawError = nullptr;
        VariantPtr reply(g_dbus_connection_call_sync(connection.get(), name, path, interface, method,
                                                     parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000,
                                                     nullptr, &rawError));
        GErrorPtr failure(rawError);
        return reply;
    }
    bool HasOwner(const char* name) {
        VariantPtr reply = Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "NameHasOwner", g_variant_new("(s)", name));
        gboolean owned = FALSE;
        if (reply)
            g_variant_get(reply.get(), "(b)", &owned);
        return owned;
    }
    VariantPtr Property(const char* name, const char* path, const char* interface, const char* property) {
        VariantPtr reply = Call(name, path, "org.freedesktop.DBus.Properties", "Get",
                                g_variant_new("(ss)", interface, property));
        if (!reply)
            return nullptr;
        GVariant* value = nullptr;
        g_variant_get(reply.get(), "(v)", &value);
        return VariantPtr(value);
    }
    // The items the watcher holds, as registered: a bus name, with an object path when not the usual one.
    std::vector<std::string> RegisteredItems() {
        std::vector<std::string> items;
        VariantPtr value =
            Property(watcherName, "/StatusNotifierWatcher", watcherName, "RegisteredStatusNotifierItems");
        if (!value)
            return items;
        GVariantIter iter;
        g_variant_iter_init(&iter, value.get());
        const gchar* item = nullptr;
        while (g_variant_iter_next(&iter, "&s", &item))
            items.emplace_back(item);
        return items;
    }
    // The one registered item's bus name and object path.
    std::optional<std::pair<std::string, std::string>> Item() {
        std::vector<std::string> items = RegisteredItems();
        if (items.size() != 1)
            return std::nullopt;
        const std::string::size_type slash = items.front().find('/');
        const std::string path =
            slash == std::string::npos ? "/StatusNotifierItem" : items.front().substr(slash);
        return std::pair{items.front().substr(0, slash), path};
    }
    VariantPtr ItemProperty(const char* property) {
        auto item = Item();
        return item ? Property(item->first.c_str(), item->second.c_str(), itemInterface, property) : nullptr;
    }
    // Calls the item as a host does, e.g. ContextMenu(x, y).
    bool CallItem(const char* method, GVariant* parameters) {
        VariantPtr owned(g_variant_ref_sink(parameters));
        auto item = Item();
        return item && Call(item->first.c_str(), item->second.c_str(), itemInterface, method, owned.get());
    }

    std::optional<Window> PanelWindow() const {
        std::vector<Window> windows = ClientList(X());
        for (Window child : RootChildren(X()))
            windows.push_back(child);
        for (Window window : windows)
            if (WindowName(X(), window) == "xfce4-panel" && Viewable(X(), window) &&
                Geometry(window).width > 100)
                return window;
        return std::nullopt;
    }
    // The icon's place on the panel: the box of pixels that differ from the panel's own background in its
    // left half, inside its border (the panel holds nothing else), once it is at least 8 pixels square.
    std::optional<Rect> PanelIcon() {
        std::optional<Window> window = PanelWindow();
        if (!window)
            return std::nullopt;
        const Rect area = Geometry(*window);
        std::optional<Image> shot = GrabArea(X(), area);
        if (!shot)
            return std::nullopt;
        const Rgb background = shot->PixelAt(shot->Width() / 2, shot->Height() / 2);
        constexpr int border = 2;
        int left = shot->Width(), top = shot->Height(), right = -1, bottom = -1;
        for (int y = border; y < shot->Height() - border; ++y)
            for (int x = border; x < shot->Width() / 2; ++x)
                if (!Near(shot->PixelAt(x, y), background, 24)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right - left < 8 || bottom - top < 8)
            return std::nullopt;
        return Rect{area.x + left, area.y + top, right - left + 1, bottom - top + 1};
    }
    // The launcher's XEmbed icons, in whichever tray: the panel embeds its own plug-ins the same way.
    std::vector<Window> LauncherTrayIcons() {
        std::vector<Window> icons;
        for (Window icon : TrayIcons(X()))
            if (WindowPid(X(), icon) == Launcher().Pid())
                icons.push_back(icon);
        return icons;
    }
    std::optional<Point> XEmbedIcon() {
        std::vector<Window> icons = LauncherTrayIcons();
        if (icons.size() != 1)
            return std::nullopt;
        std::optional<Rect> rect = RootGeometry(X(), icons.front());
        if (!rect || rect->height < 8 || rect->width < rect->height || !Viewable(X(), icons.front()))
            return std::nullopt;
        return rect->Center();
    }

    TempDir folder{"yunzhan-status-tray"};
    std::optional<Process> bus;
    std::optional<Process> panel;
    std::optional<Process> trayer;
    GObjectPtr<GDBusConnection> connection;
};

TEST_F(StatusTrayTest, TheIconIsAStatusItemThatTogglesTheGameAndOpensTheMenuAtTheHostsPoint) {
    ASSERT_TRUE(StartPanel());
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    ASSERT_TRUE(WaitUntil([&] { return RegisteredItems().size() == 1; }, 5s, "the item registered"));
    EXPECT_TRUE(LauncherTrayIcons().empty()) << "the icon is in one tray only";

    VariantPtr tip = ItemProperty("ToolTip");
    ASSERT_TRUE(tip);
    const gchar* tipTitle = nullptr;
    g_variant_get_child(tip.get(), 2, "&s", &tipTitle);
    EXPECT_STREQ(tipTitle, gameName);
    VariantPtr category = ItemProperty("Category");
    ASSERT_TRUE(category);
    EXPECT_STREQ(g_variant_get_string(category.get(), nullptr), "ApplicationStatus");

    // The icon's own pixels, straight alpha in network order: the picture is opaque in its middle.
    VariantPtr pixmaps = ItemProperty("IconPixmap");
    ASSERT_TRUE(pixmaps);
    ASSERT_EQ(g_variant_n_children(pixmaps.get()), 1u);
    gint32 width = 0, height = 0;
    VariantPtr bytes;
    {
        GVariant* data = nullptr;
        g_variant_get_child(pixmaps.get(), 0, "(ii@ay)", &width, &height, &data);
        bytes.reset(data);
    }
    gsize size = 0;
    const auto* pixels = static_cast<const guint8*>(g_variant_get_fixed_array(bytes.get(), &size, 1));
    ASSERT_GT(width, 0);
    ASSERT_EQ(size, gsize(width) * gsize(height) * 4);
    EXPECT_EQ(pixels[(gsize(height / 2) * width + width / 2) * 4], 255);

    std::optional<Rect> icon;
    ASSERT_TRUE(WaitUntil([&] { return (icon = PanelIcon()).has_value(); }, 5s, "the icon on the panel"));
    recorder->Take("status item on the panel");

    input->DoubleClick(icon->Center());
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), game); }, 5s, "hidden by a double-click"));
    input->DoubleClick(icon->Center());
    ASSERT_TRUE(WaitUntil([&] { return Viewable(X(), game); }, 5s, "shown by a double-click"));

    // xfce4-panel 4.18 keeps the right button for its own menu and calls ContextMenu for no item; other hosts
    // (KDE's) call it on the right-button release, at the pointer, as the test does here.
    input->MoveMouse(600, 400);
    ASSERT_TRUE(CallItem("ContextMenu", g_variant_new("(ii)", icon->Center().x, icon->Center().y)));
    std::optional<Rect> menu;
    ASSERT_TRUE(WaitUntil([&] { return (menu = PopupMenu()).has_value(); }, 5s, "the tray menu"));
    recorder->Take("status item menu");
    // At the point, though it lies on the panel outside the work area: GTK keeps a menu inside the work area,
    // so it opens right under the panel.
    const Rect panelRect = Geometry(*PanelWindow());
    EXPECT_LE(std::abs(menu->x - icon->Center().x), 2) << *menu;
    EXPECT_GE(menu->y, icon->Center().y) << *menu;
    EXPECT_LE(menu->y, panelRect.y + panelRect.height + 2) << *menu;
    input->MoveMouse(menu->Center());
    input->Click(menu->Center());
    ASSERT_TRUE(
        WaitUntil([&] { return ConfirmWindow(Launcher().Pid()).has_value(); }, 5s, "the exit question"));
    recorder->Take("exit question from the status item");
}

// GNOME's tray extension and Plasma show an item's menu themselves, from its Menu: read here through
// libdbusmenu-glib's client, as such a host reads it.
TEST_F(StatusTrayTest, HostsThatShowTheMenuThemselvesReadTheLaunchersMenuAndItsClickAsksTheExitQuestion) {
    ASSERT_TRUE(StartPanel());
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    ASSERT_TRUE(WaitUntil([&] { return Item().has_value(); }, 5s, "the item registered"));
    VariantPtr menuPath = ItemProperty("Menu");
    ASSERT_TRUE(menuPath);
    // The client reads the session bus from the environment, as a host started on it does.
    setenv("DBUS_SESSION_BUS_ADDRESS", BusAddress().c_str(), 1);
    GObjectPtr<DbusmenuClient> client = AdoptGObject(
        dbusmenu_client_new(Item()->first.c_str(), g_variant_get_string(menuPath.get(), nullptr)));
    auto onlyItem = [&]() -> DbusmenuMenuitem* {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        DbusmenuMenuitem* root = dbusmenu_client_get_root(client.get());
        GList* children = root ? dbusmenu_menuitem_get_children(root) : nullptr;
        return children && !children->next ? DBUSMENU_MENUITEM(children->data) : nullptr;
    };
    ASSERT_TRUE(WaitUntil([&] { return onlyItem() != nullptr; }, 5s, "the menu's one item"));
    EXPECT_STREQ(dbusmenu_menuitem_property_get(onlyItem(), DBUSMENU_MENUITEM_PROP_LABEL), "退出");
    EXPECT_TRUE(dbusmenu_menuitem_property_get_bool(onlyItem(), DBUSMENU_MENUITEM_PROP_ENABLED));
    EXPECT_FALSE(ConfirmWindow(Launcher().Pid()).has_value()) << "reading the menu chooses nothing";

    // Opened again, the menu is the same; its item clicked asks the exit question, as the launcher's own
    // menu.
    dbusmenu_menuitem_send_about_to_show(dbusmenu_client_get_root(client.get()), nullptr, nullptr);
    dbusmenu_menuitem_handle_event(onlyItem(), DBUSMENU_MENUITEM_EVENT_ACTIVATED, nullptr, 0);
    ASSERT_TRUE(WaitUntil(
        [&] {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            return ConfirmWindow(Launcher().Pid()).has_value();
        },
        5s, "the exit question"));
    EXPECT_FALSE(PopupMenu().has_value()) << "the host showed the menu; the launcher shows none of its own";
    recorder->Take("exit question from a host's menu");
}

TEST_F(StatusTrayTest, TheIconMovesToTheXEmbedTrayWhenThePanelGoesAndBackWhenItComes) {
    ASSERT_TRUE(StartPanel());
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    ASSERT_TRUE(WaitUntil([&] { return RegisteredItems().size() == 1; }, 5s, "the item registered"));

    StopPanel();
    ASSERT_TRUE(WaitUntil([&] { return RegisteredItems().empty() && !HasOwner(watcherName); }, 5s,
                          "the watcher gone"));
    ASSERT_TRUE(StartTrayer());
    ASSERT_TRUE(WaitUntil([&] { return XEmbedIcon().has_value(); }, 5s, "the icon in trayer"));
    input->DoubleClick(*XEmbedIcon());
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), game); }, 5s, "hidden through trayer"));

    ASSERT_TRUE(StartPanel());
    ASSERT_TRUE(WaitUntil([&] { return RegisteredItems().size() == 1; }, 5s, "the item registered again"));
    EXPECT_TRUE(WaitUntil([&] { return LauncherTrayIcons().empty(); }, 5s, "the XEmbed icon gone"));
    std::optional<Rect> icon;
    ASSERT_TRUE(WaitUntil([&] { return (icon = PanelIcon()).has_value(); }, 5s, "the icon on the panel"));
    input->DoubleClick(icon->Center());
    EXPECT_TRUE(WaitUntil([&] { return Viewable(X(), game); }, 5s, "shown through the panel"));
}

TEST_F(StatusTrayTest, TheIconGoesToTheXEmbedTrayWhenTheSessionBusEnds) {
    ASSERT_TRUE(StartPanel());
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    ASSERT_TRUE(WaitUntil([&] { return RegisteredItems().size() == 1; }, 5s, "the item registered"));

    // The panel ends with its bus; trayer comes after it, as the XEmbed tray of a desktop left without one.
    connection.reset();
    bus->Terminate();
    ASSERT_TRUE(panel->WaitForExit(10s).has_value());
    ASSERT_TRUE(StartTrayer());
    ASSERT_TRUE(WaitUntil([&] { return XEmbedIcon().has_value(); }, 5s, "the icon in trayer"));
    input->DoubleClick(*XEmbedIcon());
    EXPECT_TRUE(WaitUntil([&] { return !Viewable(X(), game); }, 5s, "hidden through the XEmbed icon"));
    EXPECT_TRUE(Launcher().IsRunning());
}

} // namespace
} // namespace desktop

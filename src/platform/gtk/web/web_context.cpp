#include "platform/gtk/web/web_context.h"

#include "platform/gtk/web/database_file.h"
#include "platform/gtk/web/download_saver.h"
#include "platform/gtk/web/render_node.h"
#include "platform/gtk/web/sandbox.h"
#include "platform/gtk/web/sound_output.h"
#include "platform/win32/files.h"
#include "platform/win32/special_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace platform::x11 {

namespace {

// The folder with the program, where the build and the install put the web-process extension's "webext".
std::string ExtensionsFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Never a folder relative to wherever the program was started: that would load whatever lies there.
    if (error)
        return {};
    return (program.parent_path() / "webext").string();
}

// Creates the folder and its parents, private to the user; false when it cannot be had.
bool MakePrivateFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder))
        return false;
    chmod(folder.c_str(), 0700);
    return true;
}

// A desktop test's way to have a render node on a machine without one.
bool TestPretendsRenderNode() {
    const char* value = std::getenv("YUNZHAN_TEST_PRETEND_RENDER_NODE");
    return value && std::string_view(value) == "1";
}

platform::RenderPath ChooseRenderPathHere() {
    const std::optional<std::string> mark = platform::SoftwareMarkFile();
    return platform::ChooseRenderPath({
        .variable = [](const char* name) -> const char* { return std::getenv(name); },
        .usableRenderNode = TestPretendsRenderNode() || platform::HasUsableRenderNode("/dev/dri"),
        .markedSoftware = mark.has_value() && platform::SoftwareMarked(*mark),
    });
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
    SaveWhereThePlayerChooses(download);
}

struct FetchRequest {
    std::function<void(std::optional<std::vector<WebDataRecord>>)> done;
};

struct RemoveRequest {
    WebKitWebsiteDataManager* manager = nullptr;
    GCancellable* cancellable = nullptr;
    std::string origin;
    bool cookies = false;
    std::function<void(bool removed)> done;
};

// The caches are the files pages fetched: the HTTP cache in memory and on disk, the offline application cache
// and the pages' Cache Storage. What pages save (local storage, IndexedDB, saved games) is no cache and
// stays.
constexpr auto cacheTypes =
    WebKitWebsiteDataTypes(WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE |
                           WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE | WEBKIT_WEBSITE_DATA_DOM_CACHE);
constexpr auto listedTypes = WebKitWebsiteDataTypes(cacheTypes | WEBKIT_WEBSITE_DATA_COOKIES);

void FreeDataList(GList* list) {
    g_list_free_full(list, GDestroyNotify(webkit_website_data_unref));
}
using DataList = CHandle<GList, FreeDataList>;

bool Cancelled(GError* error) {
    return error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

enum class Outcome { Done, Failed, Cancelled };

// Takes the fetched records into `records` (none: the store is empty) and says whether the fetch worked.
Outcome FinishFetch(GObject* source, GAsyncResult* result, DataList& records) {
    GError* rawError = nullptr;
    records.reset(
        webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &rawError));
    GErrorPtr error(rawError);
    if (!error)
        return Outcome::Done;
    return Cancelled(error.get()) ? Outcome::Cancelled : Outcome::Failed;
}

void OnRemoved(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RemoveRequest> request(static_cast<RemoveRequest*>(data));
    GError* rawError = nullptr;
    const bool removed =
        webkit_website_data_manager_remove_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &rawError);
    GErrorPtr error(rawError);
    if (!Cancelled(error.get()))
        request->done(removed && !error);
}

void OnFetchedForRemoval(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RemoveRequest> request(static_cast<RemoveRequest*>(data));
    DataList records;
    const Outcome fetched = FinishFetch(source, result, records);
    if (fetched != Outcome::Done) {
        if (fetched == Outcome::Failed)
            request->done(false);
        return;
    }
    GList* chosen = nullptr;
    for (GList* item = records.get(); item; item = item->next) {
        auto* record = static_cast<WebKitWebsiteData*>(item->data);
        if (request->origin == webkit_website_data_get_name(record))
            chosen = g_list_prepend(chosen, record);
    }
    // Nothing of the origin is stored: nothing is left to remove.
    if (!chosen) {
        request->done(true);
        return;
    }
    const WebKitWebsiteDataTypes types = request->cookies ? WEBKIT_WEBSITE_DATA_COOKIES : cacheTypes;
    WebKitWebsiteDataManager* manager = request->manager;
    GCancellable* cancellable = request->cancellable;
    webkit_website_data_manager_remove(manager, types, chosen, cancellable, OnRemoved, request.release());
    g_list_free(chosen);
}

void OnFetched(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<FetchRequest> request(static_cast<FetchRequest*>(data));
    DataList records;
    const Outcome fetched = FinishFetch(source, result, records);
    if (fetched != Outcome::Done) {
        if (fetched == Outcome::Failed)
            request->done(std::nullopt);
        return;
    }
    std::vector<WebDataRecord> found;
    for (GList* item = records.get(); item; item = item->next) {
        auto* record = static_cast<WebKitWebsiteData*>(item->data);
        const WebKitWebsiteDataTypes types = webkit_website_data_get_types(record);
        found.push_back({webkit_website_data_get_name(record), (types & WEBKIT_WEBSITE_DATA_COOKIES) != 0,
                         (types & cacheTypes) != 0});
    }
    request->done(std::move(found));
}

} // namespace

WebContext::WebContext(LoginSite loginSite)
    : site(std::move(loginSite)),
      sandboxCanStart(std::async(std::launch::async, [] { return SandboxCanStart(); })) {}

WebContext::~WebContext() {
    if (cancellable)
        g_cancellable_cancel(cancellable.get());
    for (GObject* view : views)
        g_object_weak_unref(view, &WebContext::OnViewGone, this);
}

GtkWidget* WebContext::NewView(WebKitUserContentManager* content) {
    GtkWidget* view = views.empty()
                          ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", Context(),
                                                    "user-content-manager", content, nullptr))
                          : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", views.front(),
                                                    "user-content-manager", content, nullptr));
    g_object_weak_ref(G_OBJECT(view), &WebContext::OnViewGone, this);
    views.push_back(G_OBJECT(view));
    if (fellBack)
        DrawWithoutGpu(G_OBJECT(view));
    return view;
}

bool WebContext::WatchesPaint() {
    Context();
    return renderPath == platform::RenderPath::EngineDefault && !fellBack;
}

// The engine reads its renderer's environment once per program, so a path that failed is left through the
// views' own setting; the mark gives the next start the software renderer from the first page.
void WebContext::FallBackToSoftware() {
    if (fellBack)
        return;
    fellBack = true;
    const std::optional<std::string> mark = platform::SoftwareMarkFile();
    if (mark && platform::MarkSoftware(*mark))
        std::fprintf(stderr,
                     "yunzhan: pages did not show on the GPU path; they draw in software from now on "
                     "(remove %s to try the GPU again)\n",
                     mark->c_str());
    else
        std::fputs(
            "yunzhan: pages did not show on the GPU path; they draw in software until the launcher ends\n",
            stderr);
    for (GObject* view : views)
        DrawWithoutGpu(view);
    // The views share one web process: ending it has each view load its page again in a new one.
    if (!views.empty())
        webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(views.front()));
}

void WebContext::DrawWithoutGpu(GObject* view) {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

void WebContext::OnViewGone(gpointer self, GObject* view) {
    std::vector<GObject*>& views = static_cast<WebContext*>(self)->views;
    std::erase(views, view);
}

WebKitWebContext* WebContext::Context() {
    if (!context)
        Create();
    return context.get();
}

const LoginTrust& WebContext::Trust() {
    Context();
    return *loginTrust;
}

WebKitWebsiteDataManager* WebContext::Manager() {
    if (!context)
        Create();
    return manager.get();
}

void WebContext::Create() {
    // The software path draws canvas games three times faster on machines without GPU acceleration; it has to
    // be in the environment before the engine first reads it.
    renderPath = ChooseRenderPathHere();
    if (renderPath == platform::RenderPath::Software)
        setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
    LeaveOutSoundCardOutputsWhereThereIsNone();
    const std::optional<std::string> cookieFolder = CookieFolder();
    const std::optional<std::string> cacheFolder = InternetCacheFolder();
    const bool haveCache = cacheFolder && MakePrivateFolder(*cacheFolder);
    std::optional<std::string> dataFolder;
    if (cookieFolder)
        dataFolder = (std::filesystem::path(*cookieFolder).parent_path() / "WebData").string();
    if (dataFolder && !MakePrivateFolder(*dataFolder))
        dataFolder.reset();
    manager = AdoptGObject(webkit_website_data_manager_new(
        "base-cache-directory", haveCache ? cacheFolder->c_str() : nullptr, "disk-cache-directory",
        haveCache ? cacheFolder->c_str() : nullptr, "base-data-directory",
        dataFolder ? dataFolder->c_str() : nullptr, nullptr));
    webkit_website_data_manager_set_tls_errors_policy(manager.get(), WEBKIT_TLS_ERRORS_POLICY_FAIL);
    // The cookie database needs its folder beforehand, or cookies silently stay in memory.
    if (cookieFolder && MakePrivateFolder(*cookieFolder)) {
        const std::string database = (std::filesystem::path(*cookieFolder) / "cookies.sqlite").string();
        // A broken store would be kept for ever and sign the player out at every start.
        SetAsideBrokenDatabase(database);
        webkit_cookie_manager_set_persistent_storage(
            webkit_website_data_manager_get_cookie_manager(manager.get()), database.c_str(),
            WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        // The network process keeps the database open: a clean removes its records, never the file.
        MarkFileInUse(database);
    }
    context = AdoptGObject(webkit_web_context_new_with_website_data_manager(manager.get()));
    // Pages run with none of the player's rights, where the machine can confine them.
    if (sandboxCanStart.get())
        webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
    else
        std::fputs("yunzhan: web pages run without the sandbox: bubblewrap cannot start here\n", stderr);
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
    if (const std::string extensions = ExtensionsFolder(); !extensions.empty())
        webkit_web_context_set_web_extensions_directory(context.get(), extensions.c_str());
    loginTrust.emplace(site);
    loginTrust->Trust(context.get());
    g_signal_connect(context.get(), "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
    cancellable = AdoptGObject(g_cancellable_new());
}

void WebContext::Fetch(std::function<void(std::optional<std::vector<WebDataRecord>>)> done) {
    WebKitWebsiteDataManager* dataManager = Manager();
    webkit_website_data_manager_fetch(dataManager, listedTypes, cancellable.get(), OnFetched,
                                      new FetchRequest{std::move(done)});
}

void WebContext::Remove(const std::string& origin, bool cookies, std::function<void(bool)> done) {
    WebKitWebsiteDataManager* dataManager = Manager();
    auto* request = new RemoveRequest{dataManager, cancellable.get(), origin, cookies, std::move(done)};
    webkit_website_data_manager_fetch(dataManager, listedTypes, cancellable.get(), OnFetchedForRemoval,
                                      request);
}

} // namespace platform::x11

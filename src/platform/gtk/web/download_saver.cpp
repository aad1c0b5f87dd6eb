#include "platform/gtk/web/download_saver.h"

#include "platform/gtk/web/download_name.h"
#include "platform/support/glib_handles.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

namespace platform::x11 {

namespace {

constexpr char dialogTitle[] = "另存为";
constexpr char jobKey[] = "yunzhan-save-job";

// The player's download folder, else their home.
std::string DownloadFolder() {
    std::error_code error;
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (downloads && std::filesystem::is_directory(downloads, error))
        return downloads;
    return g_get_home_dir();
}

// 64 random bits, from the system's source: names are drawn rarely, so nothing is kept between them.
std::uint64_t Draw(std::random_device& random) {
    return std::uint64_t(random()) << 32 | random();
}

// A hidden name in `folder` that nothing has yet; the engine creates it and fails rather than replace it.
std::optional<std::filesystem::path> FreeTemporaryName(const std::filesystem::path& folder) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path candidate =
            folder / (".yunzhan-" + std::to_string(Draw(random) % 1000000000000ULL) + ".part");
        std::error_code error;
        if (std::filesystem::symlink_status(candidate, error).type() == std::filesystem::file_type::not_found)
            return candidate;
    }
    return std::nullopt;
}

// One download from the engine's start to its end; it lives as long as the download object.
class SaveJob {
public:
    explicit SaveJob(WebKitDownload* owner) : download(owner) {}
    ~SaveJob() { RemoveTemporary(); }

    static void Start(WebKitDownload* download) {
        auto* job = new SaveJob(download);
        g_object_set_data_full(G_OBJECT(download), jobKey, job,
                               [](gpointer self) { delete static_cast<SaveJob*>(self); });
        g_signal_connect(download, "decide-destination", G_CALLBACK(&SaveJob::OnDecideDestination), job);
        g_signal_connect(download, "created-destination", G_CALLBACK(&SaveJob::OnCreatedDestination), job);
        g_signal_connect(download, "failed", G_CALLBACK(&SaveJob::OnFailed), job);
        g_signal_connect(download, "finished", G_CALLBACK(&SaveJob::OnFinished), job);
    }

private:
    // Always handled here, so the engine's own choice (the download folder, the server's name) never runs.
    static gboolean OnDecideDestination(WebKitDownload*, const gchar* suggested, gpointer self) {
        static_cast<SaveJob*>(self)->Ask(suggested ? suggested : "");
        return TRUE;
    }

    static void OnCreatedDestination(WebKitDownload*, const gchar*, gpointer self) {
        static_cast<SaveJob*>(self)->temporaryCreated = true;
    }

    static void OnFailed(WebKitDownload*, GError*, gpointer self) {
        auto* job = static_cast<SaveJob*>(self);
        job->failed = true;
        job->dialog.reset();
        job->RemoveTemporary();
    }

    static void OnFinished(WebKitDownload*, gpointer self) { static_cast<SaveJob*>(self)->Finish(); }

    static void OnResponse(GtkDialog*, gint response, gpointer self) {
        static_cast<SaveJob*>(self)->Answer(response == GTK_RESPONSE_ACCEPT);
    }

    void Ask(const std::string& suggested) {
        GtkWindow* parent = nullptr;
        if (WebKitWebView* view = webkit_download_get_web_view(download)) {
            GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
            if (gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top))
                parent = GTK_WINDOW(top);
        }
        dialog = AdoptWidget(gtk_file_chooser_dialog_new(dialogTitle, parent, GTK_FILE_CHOOSER_ACTION_SAVE,
                                                         "取消(_C)", GTK_RESPONSE_CANCEL, "保存(_S)",
                                                         GTK_RESPONSE_ACCEPT, nullptr));
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
        gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_ACCEPT);
        gtk_window_set_modal(GTK_WINDOW(dialog.get()), TRUE);
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        gtk_file_chooser_set_local_only(chooser, TRUE);
        gtk_file_chooser_set_current_folder(chooser, DownloadFolder().c_str());
        gtk_file_chooser_set_current_name(chooser, SafeDownloadName(suggested).c_str());
        // Answered later: the engine holds the transfer until a destination is set or the download cancelled.
        g_signal_connect(dialog.get(), "response", G_CALLBACK(&SaveJob::OnResponse), this);
        gtk_window_present(GTK_WINDOW(dialog.get()));
    }

    void Answer(bool accepted) {
        std::optional<std::filesystem::path> chosen;
        if (accepted) {
            GCharPtr file(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog.get())));
            if (file)
                chosen = std::filesystem::path(file.get());
        }
        dialog.reset();
        if (chosen)
            temporary = FreeTemporaryName(chosen->parent_path());
        if (!chosen || !temporary) {
            webkit_download_cancel(download);
            return;
        }
        target = *chosen;
        webkit_download_set_allow_overwrite(download, FALSE);
        webkit_download_set_destination(download, temporary->c_str());
    }

    // The engine says "finished" after a failure too; only a whole file takes the chosen name.
    void Finish() {
        if (failed || !temporaryCreated || !target)
            return;
        std::error_code error;
        std::filesystem::rename(*temporary, *target, error);
        if (error) {
            std::fprintf(stderr, "yunzhan: cannot save the download as %s: %s\n", target->c_str(),
                         error.message().c_str());
            RemoveTemporary();
            return;
        }
        temporaryCreated = false;
    }

    // Only a file the engine made under our temporary name, never one that was there before.
    void RemoveTemporary() {
        if (!temporaryCreated || !temporary)
            return;
        temporaryCreated = false;
        std::error_code error;
        std::filesystem::remove(*temporary, error);
    }

    WebKitDownload* download; // owns this job
    WidgetPtr dialog;
    std::optional<std::filesystem::path> temporary;
    std::optional<std::filesystem::path> target;
    bool temporaryCreated = false;
    bool failed = false;
};

} // namespace

void SaveWhereThePlayerChooses(WebKitDownload* download) {
    SaveJob::Start(download);
}

bool DownloadWhatTheViewCannotShow(WebKitResponsePolicyDecision* decision) {
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision) ||
        webkit_response_policy_decision_is_mime_type_supported(decision))
        return false;
    // An error's answer is no file the page offers.
    const guint status =
        webkit_uri_response_get_status_code(webkit_response_policy_decision_get_response(decision));
    if (status >= 300)
        return false;
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
    return true;
}

} // namespace platform::x11

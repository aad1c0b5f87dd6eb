/*
 * Provides the stage for the measurements: one demo site, one X session and the means to start,
 * find and operate the programs on it. Start brings these up in order, and Launch then runs a
 * program in a fresh profile and notes the wall-clock time just before. Windows are recognised by
 * process, size, title and window-manager state, since the programs are driven from outside
 * through X input or a signal. What a page has done is learned by polling the demo site's probe
 * records.
 */
#include "desk.h"

#include "proc_stats.h"

#include <X11/keysym.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <signal.h>

#include <cctype>
#include <cstdio>
#include <thread>

namespace bench {

namespace {

// Base64 of the SHA-256 of the certificate's public key, as chromium's SPKI allow-list wants it.
std::string SpkiHash(const std::filesystem::path& certificate) {
    // The smart pointers close the file and free the certificate on each way out. An empty result
    // stands for any failure here, and Desk::Start turns it into an error message.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(certificate.c_str(), "r"), std::fclose);
    if (!file)
        return "";
    std::unique_ptr<X509, void (*)(X509*)> cert(PEM_read_X509(file.get(), nullptr, nullptr, nullptr),
                                                X509_free);
    if (!cert)
        return "";
    unsigned char* der = nullptr;
    // Because der is null, OpenSSL allocates the output buffer itself and sets der to it; that is
    // why it must be given back with OPENSSL_free after hashing.
    int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert.get()), &der);
    if (length <= 0)
        return "";
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(der, std::size_t(length), digest);
    OPENSSL_free(der);
    // The 32 bytes of the digest become 44 Base64 characters and a terminating zero, which fits
    // into 64.
    unsigned char encoded[64] = {};
    EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
    return reinterpret_cast<const char*>(encoded);
}

// The user data folder lies inside the profile of this one start, so nothing carries over from an
// earlier launch. The spki value must be the hash from SpkiHash, or chromium would not accept the
// demo certificate.
std::vector<std::string> ChromiumArguments(const Running& running, const std::string& spki,
                                           const std::string& url, ViewSize size) {
    // Root without a sandbox, no GPU, offline: nothing but the page, in a profile of its own.
    return {"--no-sandbox",
            "--disable-gpu",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-extensions",
            "--disable-features=Translate,MediaRouter,OptimizationHints",
            "--password-store=basic",
            "--user-data-dir=" + (running.profile.Path() / "chromium").string(),
            "--ignore-certificate-errors-spki-list=" + spki,
            "--window-position=0,0",
            "--window-size=" + std::to_string(size.width) + "," + std::to_string(size.height),
            "--app=" + url};
}

} // namespace

// Wall-clock time, not a steady clock, because it is set against times recorded by another
// process, the demo site. Going through microseconds keeps fractions: 1500 microseconds give 1.5.
double WallMs() {
    return double(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count()) /
           1000.0;
}

// Returns null with error set when the certificate, the site or the session fails. The certificate
// comes first because it fails at once, while the port may take minutes.
std::unique_ptr<Desk> Desk::Start(const Paths& paths, std::string& error) {
    std::unique_ptr<Desk> desk(new Desk);
    desk->paths = paths;
    desk->spkiHash = SpkiHash(paths.certificate);
    if (desk->spkiHash.empty()) {
        error = "cannot read the demo certificate " + paths.certificate.string();
        return nullptr;
    }
    // The launcher's demo build opens https://localhost:8443, so the whole run uses that port.
    // Desktop tests use the port too; wait a while for a test run to end.
    auto deadline = std::chrono::steady_clock::now() + 3min;
    // Tries again every 2 seconds for up to 3 minutes. Each failed attempt passes its reason
    // through error, so the message below carries the latest one.
    while (!desk->site && std::chrono::steady_clock::now() < deadline) {
        desk->site = desktop::DemoSite::Start(
            {.port = 8443, .binary = paths.demo, .certificate = paths.certificate, .key = paths.key}, error);
        if (!desk->site)
            std::this_thread::sleep_for(2s);
    }
    if (!desk->site) {
        error = "demo site on port 8443: " + error;
        return nullptr;
    }
    desk->session = desktop::XSession::Start({}, error);
    if (!desk->session)
        return nullptr;
    // The input needs the session's X connection, so it can be made only after the session has
    // started.
    desk->input.emplace(desk->session->Connection());
    // Takes 30 pixels off for the title bar: a work area of 1280 x 770 gives a game view of 1280 x
    // 740. Without a reported work area, gameView keeps the value it had.
    if (std::optional<desktop::Rect> workArea = desktop::WorkArea(desk->X()))
        desk->gameView = {workArea->width, workArea->height - 30};
    return desk;
}

// The returned object holds both the profile and the process. path and size do not reach each
// kind: the launcher gets neither, so its game page has to be set beforehand with SetGameAddress,
// and the floor takes its game size from gameView.
std::unique_ptr<Running> Desk::Launch(const Program& program, const std::string& path, ViewSize size,
                                      std::string& error) {
    auto running = std::make_unique<Running>("yunzhan-bench-profile");
    const std::filesystem::path& home = running->profile.Path();
    for (const char* folder : {"data", "cache", "config", "logs"})
        std::filesystem::create_directories(home / folder);
    std::string url = Origin() + path;

    desktop::ProcessSpec spec;
    spec.name = "program";
    spec.logDir = home / "logs";
    spec.environment = {{"DISPLAY", session->Display()},
                        {"HOME", home.string()},
                        {"XDG_DATA_HOME", (home / "data").string()},
                        {"XDG_CACHE_HOME", (home / "cache").string()},
                        {"XDG_CONFIG_HOME", (home / "config").string()}};
    spec.environment.insert(spec.environment.end(), program.environment.begin(), program.environment.end());
    switch (program.kind) {
    case Kind::Floor:
        spec.argv = {program.binary.string(),
                     url,
                     "--views",
                     "2",
                     "--cert",
                     paths.certificate.string(),
                     "--game-size",
                     std::to_string(gameView.width) + "x" + std::to_string(gameView.height)};
        break;
    case Kind::Yunzhan:
        spec.argv = {program.binary.string()};
        break;
    case Kind::Surf:
        // Not strict about TLS: surf has no per-host trust; the page is the demo site's either way.
        spec.argv = {program.binary.string(), "-t", url};
        break;
    case Kind::Chromium:
        spec.argv = {program.binary.string()};
        for (std::string& argument : ChromiumArguments(*running, spkiHash, url, size))
            spec.argv.push_back(std::move(argument));
        break;
    }
    // Taken after the folders and arguments are ready, so that preparing them does not count
    // towards the start-up time.
    running->startMs = WallMs();
    running->process = desktop::Process::Start(spec, error);
    if (!running->process)
        return nullptr;
    // surf is given no size on its command line, so its window is resized from outside once it is
    // visible.
    if (program.kind == Kind::Surf && !SizeWindow(running->Pid(), size)) {
        error = "surf showed no window";
        return nullptr;
    }
    return running;
}

// Waits up to 15 seconds for a viewable window of the process. If several are viewable, the last
// one listed is resized.
bool Desk::SizeWindow(pid_t pid, ViewSize size) {
    std::optional<Window> shown;
    desktop::WaitUntil(
        [&] {
            for (Window window : desktop::ClientsOfPid(X(), pid))
                if (desktop::Viewable(X(), window))
                    shown = window;
            return shown.has_value();
        },
        15s, "a window of the program");
    if (!shown)
        return false;
    XMoveResizeWindow(X(), *shown, 0, 0, unsigned(size.width), unsigned(size.height));
    // Sends the buffered request and waits until the X server has handled it; otherwise it could
    // still sit in Xlib's buffer when the caller goes on.
    XSync(X(), False);
    return true;
}

// The login window and its panel are both 980 x 668. What tells them apart is the skip-taskbar
// state, which the panel has and this window lacks; LoginPanel makes the opposite test.
std::optional<desktop::Rect> Desk::LoginWindow(pid_t pid) {
    for (Window window : desktop::ClientsOfPid(X(), pid)) {
        std::optional<desktop::Rect> rect = desktop::RootGeometry(X(), window);
        if (desktop::Viewable(X(), window) && rect && rect->width == 980 && rect->height == 668 &&
            !desktop::HasNetWmState(X(), window, "_NET_WM_STATE_SKIP_TASKBAR"))
            return rect;
    }
    return std::nullopt;
}

// Builds the explanation for a failed step. The wait of 0 ms merely asks whether the process has
// already ended.
std::string Desk::Failure(Running& running) {
    std::string text;
    if (std::optional<int> status = running.process->WaitForExit(0ms))
        text = "it exited with status " + std::to_string(*status);
    else
        text = "it still runs";
    std::string errors = running.process->Stderr();
    // Trailing newlines go first, or the search for the last line would find an empty one:
    // "a\nb\n" becomes "a\nb" and yields "b".
    while (!errors.empty() && errors.back() == '\n')
        errors.pop_back();
    std::size_t last = errors.rfind('\n');
    if (!errors.empty())
        text += "; its last message: " + errors.substr(last == std::string::npos ? 0 : last + 1);
    return text;
}

// Compares by area among the viewable windows; on a tie the one listed first stays.
std::optional<desktop::Rect> Desk::LargestWindow(pid_t pid) {
    std::optional<desktop::Rect> largest;
    for (Window window : desktop::ClientsOfPid(X(), pid)) {
        std::optional<desktop::Rect> rect = desktop::RootGeometry(X(), window);
        if (desktop::Viewable(X(), window) && rect &&
            (!largest || rect->width * rect->height > largest->width * largest->height))
            largest = rect;
    }
    return largest;
}

std::optional<Window> Desk::LoginPanel(pid_t pid) {
    for (Window window : desktop::ClientsOfPid(X(), pid)) {
        std::optional<desktop::Rect> rect = desktop::RootGeometry(X(), window);
        if (desktop::Viewable(X(), window) && rect && rect->width == 980 && rect->height == 668 &&
            desktop::HasNetWmState(X(), window, "_NET_WM_STATE_SKIP_TASKBAR"))
            return window;
    }
    return std::nullopt;
}

// The veil is a viewable window that fills the work area from the corner (0, 0). Its title must
// differ from the game's, because the game window can have the same place and size.
bool Desk::HasCleanerVeil(pid_t pid) {
    std::optional<desktop::Rect> area = desktop::WorkArea(X());
    for (Window window : desktop::ClientsOfPid(X(), pid)) {
        std::optional<desktop::Rect> rect = desktop::RootGeometry(X(), window);
        if (area && rect && desktop::Viewable(X(), window) && rect->x == 0 && rect->y == 0 &&
            rect->width == area->width && rect->height == area->height &&
            desktop::WindowName(X(), window) != "云栈寒石录")
            return true;
    }
    return false;
}

// True means the click was sent, not that the cleaning has begun. The size test leaves out a login
// window bearing the same title. On a work area 1280 wide the click lands 1280 - 383 + 42 = 939
// pixels from the window's left edge, at the middle of the button.
bool Desk::ClickCleanButton(pid_t pid) {
    std::optional<desktop::Rect> area = desktop::WorkArea(X());
    for (Window window : desktop::ClientsOfPid(X(), pid)) {
        std::optional<desktop::Rect> rect = desktop::RootGeometry(X(), window);
        if (area && rect && desktop::Viewable(X(), window) &&
            desktop::WindowName(X(), window) == "云栈寒石录" &&
            !(rect->width == 980 && rect->height == 668)) {
            // The button is 85 pixels wide, its left edge 383 pixels from the right of the title bar.
            input->Click({rect->x + area->width - 383 + 42, rect->y + 15});
            return true;
        }
    }
    return false;
}

// True means the sign-in was set off, not that it succeeded; that shows in the site's records. The
// floor reacts to a signal, whereas the launcher is operated by mouse and keyboard like a player
// would.
bool Desk::SignIn(const Program& program, Running& running, std::string& error) {
    if (program.kind == Kind::Floor) {
        // To the program alone: its web processes would die of the signal.
        return kill(running.Pid(), SIGUSR1) == 0;
    }
    std::optional<desktop::Rect> login;
    std::optional<Window> panel;
    // Both windows must be there in the same look: the first gives the position to click, the
    // second is the one that has to receive the typing.
    desktop::WaitUntil(
        [&] { return (login = LoginWindow(running.Pid())) && (panel = LoginPanel(running.Pid())); }, 15s,
        "the login window and its panel");
    if (!login || !panel) {
        error = "no login window";
        return false;
    }
    // The demo page's account field, inside the login browser at (270, 141) of the artwork.
    input->Click({login->x + 270 + 470, login->y + 141 + 190});
    // Typing goes where the keyboard focus is: wait until the click has given it to the panel.
    desktop::WaitUntil([&] { return desktop::ActiveWindow(X()) == panel; }, 5s,
                       "the panel to take the focus");
    input->TypeText("bench");
    input->KeyTap(XK_Return);
    return true;
}

void Desk::ResetProbes() {
    site->Post("/probe/reset", "", "application/x-www-form-urlencoded");
}

// Percent-encodes the path for a form body, so that ? and = do not break the field:
// "/bench/canvas.html?n=2000" is sent as "/bench/canvas.html%3Fn%3D2000". The unsigned type keeps
// both hex digits within 0 to 15 for bytes above 127.
bool Desk::SetGameAddress(const std::string& path) {
    std::string body = "address=";
    for (unsigned char c : path) {
        static const char hex[] = "0123456789ABCDEF";
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_')
            body += char(c);
        else
            body += {'%', hex[c >> 4], hex[c & 15]};
    }
    return site->Post("/bench/game-address", body, "application/x-www-form-urlencoded").status == 200;
}

std::vector<ProbeRecord> Desk::Probes(const std::string& kind) {
    desktop::HttpResult result = site->Get("/probe/" + kind);
    // A reply that cannot be parsed counts as no records, so a caller that polls simply tries
    // again.
    return ParseProbeList(result.body).value_or(std::vector<ProbeRecord>{});
}

// Fetches the whole list on each poll and takes the first record that accept approves. Records
// from before can match too, so the caller has to reset the probes or make accept strict enough.
// On timeout the result is empty.
std::optional<ProbeRecord> Desk::AwaitProbe(const std::string& kind,
                                            const std::function<bool(const ProbeRecord&)>& accept,
                                            std::chrono::milliseconds timeout) {
    std::optional<ProbeRecord> found;
    desktop::WaitUntil(
        [&] {
            for (const ProbeRecord& record : Probes(kind))
                if (accept(record)) {
                    found = record;
                    return true;
                }
            return false;
        },
        timeout, kind);
    return found;
}

// Quiet means less than 25 ms of CPU time in half a second, about 5 % of one core. The tree is
// listed again each round so that newly started processes are counted. When the limit passes it
// returns just the same, without telling the caller, and the last sample may overrun the limit by
// about half a second.
void Desk::Settle(pid_t root, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<pid_t> tree = ProcessTree(root);
        double before = TreeCpuMs(tree);
        std::this_thread::sleep_for(500ms);
        if (TreeCpuMs(tree) - before < 25)
            return;
    }
}

} // namespace bench

/*
 * Runs a private pulseaudio process and reads its state by running pactl as a child process for
 * each question. Start launches the server in the runtime folder and polls it with pactl until it
 * answers. Streams then asks for the sink inputs and hands the text to ParseSinkInputs, which
 * needs no server. The socket path ties them together: the server listens on the path that Address
 * names.
 */
#include "sound_server.h"

#include <filesystem>
#include <sstream>

namespace desktop {

namespace {

// `pactl` against the server; its output, or none with the reason in error.
std::optional<std::string> Pactl(const std::string& address, const std::filesystem::path& logDir,
                                 const std::vector<std::string>& arguments, std::string& error) {
    std::vector<std::string> argv = {"pactl"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::optional<Process> pactl = Process::Start(
        {.argv = argv, .environment = {{"PULSE_SERVER", address}}, .logDir = logDir, .name = "pactl"}, error);
    if (!pactl)
        return std::nullopt;
    const std::optional<int> status = pactl->WaitForExit(5s);
    // An empty status also differs from 0, so a pactl that gave no exit status within the five
    // seconds counts as failed too.
    if (status != 0) {
        error = "pactl failed: " + pactl->Stderr();
        return std::nullopt;
    }
    return pactl->Stdout();
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The value of a `name = "value"` property line.
std::string PropertyValue(const std::string& line) {
    // The outermost quotes delimit the value, so quotes inside it are kept; with no quote, or only
    // one, the result is empty.
    const auto open = line.find('"');
    const auto close = line.rfind('"');
    return open == std::string::npos || close <= open ? "" : line.substr(open + 1, close - open - 1);
}

} // namespace

bool SoundServer::Start(std::string& error) {
    const std::filesystem::path folder = runtime.Path();
    // No configuration of the machine's: the null sink and a socket of our own, in a runtime folder of our
    // own, and the server stays while nobody plays.
    server = Process::Start(
        {.argv = {"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--system=no", "-n",
                  "--use-pid-file=no", "--disable-shm=yes", "-L", "module-null-sink", "-L",
                  "module-native-protocol-unix auth-anonymous=1 socket=" + (folder / "native").string()},
         .environment = {{"XDG_RUNTIME_DIR", folder.string()},
                         {"HOME", folder.string()},
                         {"PULSE_STATE_PATH", (folder / "state").string()}},
         .logDir = folder,
         .name = "pulseaudio"},
        error);
    if (!server)
        return false;
    // Polls that fail before the server is up write here, so error is set only once the wait as a
    // whole has failed.
    std::string asked;
    const bool answers = WaitUntil(
        [&] { return server->IsRunning() && Pactl(Address(), folder, {"info"}, asked).has_value(); }, 10s,
        "the sound server");
    if (!answers) {
        error = "the sound server did not answer: " + asked + server->Stderr();
        return false;
    }
    return true;
}

void SoundServer::Stop() {
    if (server)
        server->Terminate(3s);
    // Emptying the optional makes a second Stop harmless. The runtime folder stays, so Address
    // still names the same path.
    server.reset();
}

// An empty vector means the server answered and nobody plays; nullopt means pactl failed.
std::optional<std::vector<SoundStream>> SoundServer::Streams(std::string& error) {
    std::optional<std::string> listing = Pactl(Address(), runtime.Path(), {"list", "sink-inputs"}, error);
    if (!listing)
        return std::nullopt;
    return ParseSinkInputs(*listing);
}

std::vector<SoundStream> ParseSinkInputs(const std::string& listing) {
    std::vector<SoundStream> streams;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        const std::string text = Trimmed(line);
        if (text.starts_with("Sink Input #")) {
            streams.emplace_back();
            continue;
        }
        // Text before the first header belongs to no stream, and back() needs a non-empty vector.
        if (streams.empty())
            continue;
        // Fields go to the stream opened last. "Corked: no" leaves " no" after its 7-character
        // label, trimmed to "no", hence false; other text counts as true. The "0" put before the
        // process id turns a missing value into 0 instead of an exception, and "01234" still reads
        // as decimal 1234.
        SoundStream& stream = streams.back();
        if (text.starts_with("Corked:"))
            stream.corked = Trimmed(text.substr(7)) != "no";
        else if (text.starts_with("Mute:"))
            stream.muted = Trimmed(text.substr(5)) != "no";
        else if (text.starts_with("application.process.id ="))
            stream.pid = pid_t(std::stol("0" + PropertyValue(text)));
        else if (text.starts_with("application.process.binary ="))
            stream.binary = PropertyValue(text);
    }
    return streams;
}

} // namespace desktop

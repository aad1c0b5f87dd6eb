/*
 * Gathers the facts that describe the test machine from /proc, /etc/os-release and uname, and asks
 * outside programs for the rest. Text files are read whole and then searched, so a file that can't
 * be opened reads as empty and its fact stays empty or "?". Commands run through a shell pipe,
 * while strip is forked directly on a copy of the file.
 */
#include "machine.h"
#include "platform/support/c_handle.h"

#include "proc_stats.h"
#include "temp_dir.h"

#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace bench {

namespace {

std::string ReadText(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first line holding the name decides, so for /proc/cpuinfo, with its block for each core,
// this is the first core's value.
std::string LineValue(const std::string& text, const std::string& name) {
    std::size_t at = text.find(name);
    if (at == std::string::npos)
        return "";
    std::size_t colon = text.find(':', at);
    std::size_t end = text.find('\n', colon);
    std::string value = text.substr(colon + 1, end - colon - 1);
    value.erase(0, value.find_first_not_of(" \t"));
    return value;
}

} // namespace

Machine DescribeMachine() {
    Machine machine;
    machine.cpu = LineValue(ReadText("/proc/cpuinfo"), "model name");
    machine.cores = int(std::thread::hardware_concurrency());
    std::optional<long long> kb = FieldValue(ReadText("/proc/meminfo"), "MemTotal:");
    // Integer division rounds down: 16303428 kB becomes 15921 and then 15.
    machine.memory = kb ? std::to_string(*kb / 1024 / 1024) + " GB" : "?";
    utsname name{};
    if (uname(&name) == 0)
        machine.kernel = std::string(name.sysname) + " " + name.release;
    std::string release = ReadText("/etc/os-release");
    std::size_t at = release.find("PRETTY_NAME=\"");
    // 13 is the length of PRETTY_NAME=" with its opening quote; the value runs to the next quote.
    if (at != std::string::npos)
        machine.system = release.substr(at + 13, release.find('"', at + 13) - at - 13);
    return machine;
}

std::string LoadAverage() {
    std::string text = ReadText("/proc/loadavg");
    std::istringstream in(text);
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::string CommandLine(const std::string& command, const std::string& holding) {
    platform::CHandle<std::FILE, pclose> pipe(popen((command + " 2>&1").c_str(), "r"));
    if (!pipe)
        return "";
    // Wrapper scripts may complain before the program speaks.
    char line[512] = {};
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::string text = line;
        if (text.find(holding) == std::string::npos)
            continue;
        // The cut also drops the line ending that fgets keeps.
        return text.substr(0, text.find_first_of(",\r\n"));
    }
    return "";
}

std::optional<long long> StrippedSize(const std::filesystem::path& file) {
    desktop::TempDir folder("yunzhan-bench-strip");
    std::filesystem::path copy = folder.Path() / file.filename();
    std::error_code error;
    if (!std::filesystem::copy_file(file, copy, error))
        return std::nullopt;
    // strip rewrites its file in place, so it is given the copy and the measured program stays as
    // it was.
    pid_t pid = fork();
    if (pid == 0) {
        execlp("strip", "strip", "--strip-all", copy.c_str(), static_cast<char*>(nullptr));
        // Reached only if strip could not be started; the status 127 makes the parent return
        // nothing.
        _exit(127);
    }
    int status = 0;
    // A failed fork is tested first, since waitpid(-1) would wait for any child.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return (long long)std::filesystem::file_size(copy);
}

} // namespace bench

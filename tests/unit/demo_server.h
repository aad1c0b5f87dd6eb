/*
 * Runs the demo program as a child process and lets tests reach it over https. The constructor
 * forks and executes DEMO_PROGRAM with --port 0, then blocks until the child has printed its port
 * on a pipe; a port still 0 afterwards means the start failed, so check it before asking for a
 * client. Stop and the destructor share pid, and once one of them has reaped the child nothing may
 * signal that number again. DemoExitStatus is for runs that end by themselves: it waits without a
 * deadline.
 */
#pragma once
// One yunzhan-demo process for the demo site's tests: started on a free port, ended with SIGTERM.

#include "platform/support/unique_fd.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using Clock = std::chrono::steady_clock;

class DemoServer {
public:
    explicit DemoServer(std::vector<std::string> extraArguments = {}) {
        int output[2];
        if (pipe2(output, O_CLOEXEC) != 0) {
            return;
        }
        platform::UniqueFd readEnd(output[0]);
        platform::UniqueFd writeEnd(output[1]);
        std::vector<std::string> arguments = {DEMO_PROGRAM, "--port", "0"};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        pid = fork();
        if (pid == 0) {
            dup2(writeEnd.Get(), STDOUT_FILENO); // the copy stays open across exec; both ends close
            std::vector<char*> argv;
            argv.reserve(arguments.size() + 1);
            for (std::string& argument : arguments) {
                argv.push_back(argument.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // _exit rather than exit, so the child does not run the test process's exit handlers
            // or flush its copied stdio buffers.
            _exit(127);
        }
        // With the parent's copy closed, a child that dies before printing brings end of file, and
        // ReadPort returns at once instead of waiting out its ten seconds.
        writeEnd.Reset();
        readFd = std::move(readEnd);
        port = ReadPort(Clock::now() + std::chrono::seconds(10));
    }

    ~DemoServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    // Sends SIGTERM and gives the exit status, or nothing if the process did not end in time.
    std::optional<int> Stop(Clock::time_point deadline) {
        kill(pid, SIGTERM);
        while (Clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                // Once reaped, the number may be given to another process; -1 keeps the destructor
                // from signalling it.
                pid = -1;
                // Death by SIGTERM gives 128 + 15 = 143, which a test cannot mistake for exit
                // status 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            poll(nullptr, 0, 10);
        }
        // pid is kept here, so the destructor signals again and then waits without a limit.
        return std::nullopt;
    }

    std::unique_ptr<httplib::SSLClient> Client(const char* caCert = DEMO_CERT) const {
        auto client = std::make_unique<httplib::SSLClient>("localhost", port);
        client->set_ca_cert_path(caCert);
        client->enable_server_certificate_verification(true);
        client->set_connection_timeout(5);
        return client;
    }

    int port = 0;

private:
    // The server prints "listening on https://localhost:N" once it accepts connections.
    int ReadPort(Clock::time_point deadline) {
        std::string line;
        while (line.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd ready{readFd.Get(), POLLIN, 0};
            int waitMs = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            // A negative timeout would make poll wait for ever, hence the floor of 0 once the
            // deadline has passed.
            if (poll(&ready, 1, std::max(waitMs, 0)) <= 0) {
                break;
            }
            char buffer[128];
            ssize_t count = read(readFd.Get(), buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            line.append(buffer, static_cast<std::size_t>(count));
        }
        const std::string prefix = "listening on https://localhost:";
        if (!line.starts_with(prefix)) {
            return 0;
        }
        // atoi stops at the newline, so a line ending in "localhost:41873\n" gives 41873.
        return std::atoi(line.c_str() + prefix.size());
    }

    pid_t pid = -1;
    platform::UniqueFd readFd;
};

// Runs the demo program with `arguments`, its error output thrown away, and gives its exit status (-1: it did
// not exit by itself).
inline int DemoExitStatus(const std::vector<std::string>& arguments) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(DEMO_PROGRAM)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(DEMO_PROGRAM, argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

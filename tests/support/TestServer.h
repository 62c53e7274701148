#pragma once
// Runs tests/support/http_test_server.py on 127.0.0.1 for the life of the
// object (see the script's top comment for its routes and options):
//
//   testsupport::TestServer server;                       // plain HTTP
//   testsupport::TestServer tls({"--https", "--cert", c, "--key", k});
//   ASSERT_TRUE(server.ok()) << server.error();
//   engine::Http::Get(server.url("/echo"));
//
// The server exits when the object goes, and also when the test process dies
// (it watches a pipe from us). Header-only; Linux.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

class TestServer {
  public:
    explicit TestServer(std::vector<std::string> args = {}, std::string script = DefaultScript()) {
        https_ = false;
        for (auto& a : args)
            if (a == "--https") https_ = true;
        std::vector<std::string> argv = {"python3", script, "--parent-pipe"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);

        int out[2], in[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            error_ = "pipe failed";
            return;
        }
        if (pipe2(in, O_CLOEXEC) != 0) {
            close(out[0]);
            close(out[1]);
            error_ = "pipe failed";
            return;
        }
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        pid_t pid = -1;
        int rc = posix_spawnp(&pid, "python3", &fa, nullptr, cargv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        close(in[0]);
        toChild_ = in[1];
        if (rc != 0) {
            close(out[0]);
            error_ = "cannot start python3";
            return;
        }
        pid_ = pid;

        // The first line is the port; give a slow machine a while.
        std::string line;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[64];
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
        close(out[0]);
        port_ = std::atoi(line.c_str());
        if (port_ <= 0) error_ = "the test server printed no port (got \"" + line + "\")";
    }

    ~TestServer() { Stop(); }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool ok() const { return port_ > 0 && error_.empty(); }
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    // "http://127.0.0.1:PORT" + path (https with --https).
    std::string url(const std::string& path = "/") const {
        return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
    }

    void Stop() {
        if (toChild_ >= 0) close(toChild_);
        toChild_ = -1;
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        port_ = 0;
    }

    static std::string DefaultScript() {
        return (std::filesystem::path(__FILE__).parent_path() / "http_test_server.py").string();
    }

  private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int port_ = 0;
    bool https_ = false;
    std::string error_;
};

// A port on 127.0.0.1 that nothing listens on (bound, then released).
inline int UnusedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    int port = 0;
    socklen_t len = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

// A self-signed certificate for 127.0.0.1 in `dir` (cert.pem, key.pem), made
// with openssl; it doubles as the CA bundle that trusts it. False on failure.
inline bool MakeSelfSignedCert(const std::string& dir, std::string& cert, std::string& key) {
    cert = dir + "/cert.pem";
    key = dir + "/key.pem";
    std::string cmd =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 && std::filesystem::exists(cert) && std::filesystem::exists(key);
}

}  // namespace testsupport

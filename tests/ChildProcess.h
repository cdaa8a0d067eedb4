#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace isle::test {

/// The real `islestack` binary of this build, run in a child process with its output in files, so tests
/// see the program as a player's shell does: exit status, stdout, stderr, and files in the data directory.
class ChildProcess {
 public:
  struct Options {
    std::vector<std::string> args;                         ///< after the program name
    std::filesystem::path program = ISLE_GAME_BINARY;      ///< the game of this build, or a copy
    std::vector<std::pair<std::string, std::string>> env;  ///< set (or, with an empty value, unset)
    std::filesystem::path outputDir;                       ///< where stdout.txt and stderr.txt go
    std::optional<uid_t> uid;                              ///< run as this user (root only)
  };

  /// Starts the game binary with `options`; the child's stdin is /dev/null.
  explicit ChildProcess(Options options) : _options(std::move(options)) {
    std::filesystem::create_directories(_options.outputDir);
    const std::string out = (_options.outputDir / "stdout.txt").string();
    const std::string err = (_options.outputDir / "stderr.txt").string();
    std::vector<std::string> argv{_options.program.string()};
    argv.insert(argv.end(), _options.args.begin(), _options.args.end());
    // Everything the child needs is made before the fork: between fork and exec only system calls run.
    std::vector<std::string> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text(*entry);
      bool replaced = false;
      for (const auto& change : _options.env) replaced = replaced || text.rfind(change.first + "=", 0) == 0;
      if (!replaced) envp.push_back(text);
    }
    for (const auto& [name, value] : _options.env) {
      if (!value.empty()) envp.push_back(name + "=" + value);
    }
    std::vector<char*> rawArgs, rawEnv;
    for (auto& arg : argv) rawArgs.push_back(arg.data());
    rawArgs.push_back(nullptr);
    for (auto& entry : envp) rawEnv.push_back(entry.data());
    rawEnv.push_back(nullptr);
    const bool changeUser = _options.uid.has_value();
    const uid_t uid = _options.uid.value_or(0);
    const pid_t test = ::getpid();
    _pid = ::fork();
    if (_pid == 0) {
      const int in = ::open("/dev/null", O_RDONLY);
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || o < 0 || e < 0) ::_exit(126);
      ::dup2(in, 0);
      ::dup2(o, 1);
      ::dup2(e, 2);
      if (changeUser && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(126);
      // A test killed before its destructor must not leave a game playing on, holding its scratch files and
      // mounts: the game goes with the test. Asked after the change of user, which clears it, and checked
      // against a test that ended before it was asked.
      if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != test) ::_exit(126);
      ::execve(rawArgs[0], rawArgs.data(), rawEnv.data());
      ::_exit(127);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    if (_pid > 0 && !_status) {
      ::kill(_pid, SIGKILL);
      ::waitpid(_pid, nullptr, 0);
    }
  }

  /// Waits up to `timeout` for the child to end; its wait status, or nothing when it still runs.
  std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(120)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!_status) {
      int status = 0;
      const pid_t done = ::waitpid(_pid, &status, WNOHANG);
      if (done == _pid) {
        _status = status;
      } else if (std::chrono::steady_clock::now() >= until) {
        return std::nullopt;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    return _status;
  }
  /// Sends `signal` and returns at once.
  void Signal(int signal) {
    if (!_status) ::kill(_pid, signal);
  }
  /// Sends `signal` and waits for the end.
  int Kill(int signal = SIGKILL) {
    if (!_status) ::kill(_pid, signal);
    return Wait(std::chrono::seconds(60)).value_or(-1);
  }
  /// The exit code, or -1 when the child did not exit normally (a signal, still running).
  int ExitCode() {
    const auto status = Wait();
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }
  bool Running() { return !Wait(std::chrono::milliseconds(0)); }

  std::string Stdout() const { return Read(_options.outputDir / "stdout.txt"); }
  std::string Stderr() const { return Read(_options.outputDir / "stderr.txt"); }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  Options _options;
  pid_t _pid = -1;
  std::optional<int> _status;
};

}  // namespace isle::test

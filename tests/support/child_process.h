// Starting, watching and ending the program under test; shared by the scripted runs and the
// pseudo-terminal sessions.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace suite_testing {

// The folder holding the built programs: $SUITE_BIN, else the build's own bin folder.
std::filesystem::path suite_bin();

// The source folder: $SUITE_SOURCE, else the one this build was made from.
std::filesystem::path suite_source();

// The suite's programs, as the build lists them (CMake's SUITE_PROGRAMS).
std::vector<std::string> suite_programs();

// A bare name ("evtcast") is a built program of the suite; anything with a '/' is used as it is.
std::filesystem::path program_path(const std::string& program);

// The test's own environment with `overrides` ("NAME=value" sets, "NAME" removes) applied.
std::vector<std::string> environment_with(const std::vector<std::string>& overrides);

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  int release();
  void reset();

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
};

// A FIFO made at `path` that a reader holds open but never reads, its buffer
// already full: a printer or a spooler that takes nothing, while this lives.
class FullFifo {
 public:
  explicit FullFifo(const std::filesystem::path& path);

 private:
  Fd reader_;
  Fd filler_;
};
Pipe make_pipe();  // both ends close-on-exec
void set_nonblocking(int fd);

// A started child. It leads its own process group, so ending it ends whatever it started too.
class ChildProcess {
 public:
  // Runs argv (argv[0] through program_path) in workdir with the environment `env`.
  // `in_child` runs in the child between fork and exec and may only make async-signal-safe
  // calls (dup2, setsid, ioctl). Throws std::runtime_error when the program cannot be started.
  ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& workdir,
               const std::vector<std::string>& env, const std::function<void()>& in_child);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();  // kills and reaps a child still running

  pid_t pid() const { return pid_; }
  // Readable (POLLIN) once the child has ended; for poll() together with its output.
  int exit_fd() const { return exit_fd_.get(); }
  // Reaps the child if it has ended; true once it has.
  bool try_reap();
  bool ended() const { return ended_; }
  // Exit code, or 128 + signal number; meaningful once ended().
  int status() const { return status_; }
  void kill_group(int signal);
  void kill_and_reap();

 private:
  pid_t pid_ = -1;
  Fd exit_fd_;
  bool ended_ = false;
  int status_ = -1;
};

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, for poll(); never negative.
int poll_timeout(Clock::time_point deadline);

}  // namespace suite_testing

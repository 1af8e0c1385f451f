/*
 * Starts a program in a forked child, learns through a close-on-exec pipe whether it really
 * started, and later kills or reaps it. The ChildProcess constructor builds its strings and
 * pointer arrays before the fork, so the child has only to use them. A started child is watched
 * through its pidfd and collected by try_reap() or kill_and_reap(); either records the status and
 * sets ended_, after which no signal goes to a pid the system may have reused. The other functions
 * find programs, build environments and make descriptors that close themselves.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace suite_testing {

namespace fs = std::filesystem;

fs::path suite_bin() {
  const char* bin = std::getenv("SUITE_BIN");
  // A SUITE_BIN that is set but empty counts as unset.
  return (bin != nullptr && *bin != '\0') ? fs::path(bin) : fs::path(SUITE_DEFAULT_BIN);
}

std::vector<std::string> suite_programs() {
  std::istringstream names(SUITE_PROGRAMS);
  std::vector<std::string> programs;
  for (std::string name; names >> name;) programs.push_back(name);
  return programs;
}

fs::path program_path(const std::string& program) {
  return program.find('/') == std::string::npos ? suite_bin() / program : fs::path(program);
}

std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
  // An entry without '=' is its own name: find() gives npos and substr() then keeps the whole
  // string.
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const bool overridden = std::any_of(overrides.begin(), overrides.end(),
                                        [&](const auto& o) { return name_of(o) == name_of(text); });
    if (!overridden) env.push_back(text);
  }
  // A bare name has done its work above by dropping the inherited variable. Inherited A=0, B=2,
  // C=3 with overrides "A=1" and "B" give C=3, A=1.
  for (const auto& o : overrides) {
    if (o.find('=') != std::string::npos) env.push_back(o);
  }
  return env;
}

Fd& Fd::operator=(Fd&& other) noexcept {
  // Without this check a self-move would close the descriptor and leave -1.
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int Fd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

static std::runtime_error system_error(const std::string& what, int error) {
  return std::runtime_error(what + ": " + std::strerror(error));
}

Pipe make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw system_error("pipe2", errno);
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

FullFifo::FullFifo(const std::filesystem::path& path) {
  if (::mkfifo(path.c_str(), 0600) != 0) throw system_error("mkfifo", errno);
  // The reader comes first: a non-blocking open for writing fails with ENXIO while nobody has the
  // FIFO open for reading.
  reader_ = Fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  filler_ = Fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  const std::string block(4096, 'x');
  while (::write(filler_.get(), block.data(), block.size()) > 0) {
  }
}

void set_nonblocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

int poll_timeout(Clock::time_point deadline) {
  // Rounding up keeps poll() from spinning at the end: 0.4 ms left gives 1, not 0. A deadline
  // already past gives 0.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

namespace {

// What the child reports through the close-on-exec pipe when it cannot start the program.
struct StartFailure {
  int step;  // 0: chdir, 1: execve
  int error;
};

// The pointers lead into `strings`, which must outlive the result unchanged. The closing null is
// what execve() needs to find the end.
std::vector<char*> c_strings(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const auto& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Runs in the forked child: a clean signal state, its own session, then the program.
[[noreturn]] void start_in_child(int report_fd, const char* workdir, const char* path,
                                 char* const* argv, char* const* envp,
                                 const std::function<void()>& in_child) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  // Ignored signals stay ignored across execve(), so each is put back to its default. SIGKILL and
  // SIGSTOP refuse the change, which does no harm.
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::setsid();
  // Runs after setsid(), so the hook can give the new session a controlling terminal, and before
  // chdir(), so relative paths still start from the parent's folder.
  in_child();
  StartFailure failure{0, 0};
  if (::chdir(workdir) == 0) {
    ::execve(path, argv, envp);
    failure.step = 1;
  }
  // Reached only when chdir() or execve() failed, since a successful execve() does not return;
  // errno still belongs to that call.
  failure.error = errno;
  [[maybe_unused]] auto written = ::write(report_fd, &failure, sizeof failure);
  ::_exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const fs::path& workdir,
                           const std::vector<std::string>& env,
                           const std::function<void()>& in_child) {
  if (argv.empty()) throw std::invalid_argument("no program to run");
  const std::string path = program_path(argv[0]).string();
  const std::string dir = workdir.string();
  auto args = c_strings(argv);
  auto envp = c_strings(env);
  Pipe report = make_pipe();

  pid_ = ::fork();
  if (pid_ < 0) throw system_error("fork", errno);
  if (pid_ == 0)
    start_in_child(report.write.get(), dir.c_str(), path.c_str(), args.data(), envp.data(),
                   in_child);

  // While the parent held this end open, the read below would never meet end of file after a
  // successful start.
  report.write.reset();
  exit_fd_ = Fd(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
  StartFailure failure{};
  ssize_t got;
  do {
    got = ::read(report.read.get(), &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  // A whole record means the start failed; zero bytes mean execve() closed the pipe. The child is
  // reaped here because a constructor that throws gets no destructor call.
  if (got == static_cast<ssize_t>(sizeof failure)) {
    kill_and_reap();
    throw system_error((failure.step == 0 ? "cannot enter " + dir : "cannot run " + path),
                       failure.error);
  }
  if (!exit_fd_.open()) {
    kill_and_reap();
    throw system_error("pidfd_open", errno);
  }
}

ChildProcess::~ChildProcess() {
  if (!ended_) kill_and_reap();
}

static int status_of(int wait_status) {
  // Exit code 3 stays 3; death by SIGKILL, signal 9, gives 137.
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

bool ChildProcess::try_reap() {
  if (ended_) return true;
  int wait_status = 0;
  // With WNOHANG, waitpid() returns 0 while the child still runs, and nothing is recorded.
  if (::waitpid(pid_, &wait_status, WNOHANG) == pid_) {
    ended_ = true;
    status_ = status_of(wait_status);
  }
  return ended_;
}

void ChildProcess::kill_group(int signal) {
  // A negative pid addresses the whole group, which has the child's pid as its number since
  // setsid().
  if (!ended_) ::kill(-pid_, signal);
}

// The group exists only once the child has called setsid(), so the child is also killed by its own
// pid. The wait then blocks until it is gone.
void ChildProcess::kill_and_reap() {
  if (ended_) return;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  int wait_status = 0;
  while (::waitpid(pid_, &wait_status, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
  status_ = status_of(wait_status);
}

}  // namespace suite_testing

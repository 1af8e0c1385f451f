#include "tests/support/scripted_run.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>

#include "tests/support/child_process.h"

namespace suite_testing {

namespace {

// A program that stops reading early must not end the test with SIGPIPE; the child gets the
// default action back before its exec.
void ignore_sigpipe() {
  static const bool ignored = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  (void)ignored;
}

// Moves what is readable into `sink`; closes the descriptor at end of file.
void read_into(Fd& fd, std::string& sink) {
  std::array<char, 65536> buffer;
  const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
  if (got > 0) {
    sink.append(buffer.data(), static_cast<std::size_t>(got));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    fd.reset();
  }
}

// Feeds the next piece of input; closes standard input after the last byte or once the
// program has stopped reading.
void write_from(Fd& fd, std::string_view& input) {
  const ssize_t put = ::write(fd.get(), input.data(), input.size());
  if (put > 0) input.remove_prefix(static_cast<std::size_t>(put));
  if ((put < 0 && errno != EINTR && errno != EAGAIN) || input.empty()) fd.reset();
}

}  // namespace

RunResult run_command(const std::vector<std::string>& argv, std::string_view input,
                      const std::filesystem::path& workdir, std::chrono::milliseconds timeout) {
  ignore_sigpipe();
  const auto start = Clock::now();
  const auto deadline = start + timeout;
  Pipe in = make_pipe(), out = make_pipe(), err = make_pipe();
  ChildProcess child(argv, workdir, environment_with({}), [&] {
    ::dup2(in.read.get(), STDIN_FILENO);
    ::dup2(out.write.get(), STDOUT_FILENO);
    ::dup2(err.write.get(), STDERR_FILENO);
  });
  in.read.reset();
  out.write.reset();
  err.write.reset();
  set_nonblocking(in.write.get());
  if (input.empty()) in.write.reset();

  RunResult result;
  for (;;) {
    const bool ended = child.try_reap();
    if (ended && !out.read.open() && !err.read.open()) break;
    std::array<pollfd, 4> fds{{{out.read.get(), POLLIN, 0},
                               {err.read.get(), POLLIN, 0},
                               {in.write.get(), POLLOUT, 0},
                               {ended ? -1 : child.exit_fd(), POLLIN, 0}}};
    const int ready = ::poll(fds.data(), fds.size(), poll_timeout(deadline));
    if (ready == 0) {
      result.timed_out = true;
      break;
    }
    if (ready < 0) continue;  // EINTR
    if (fds[0].revents != 0) read_into(out.read, result.out);
    if (fds[1].revents != 0) read_into(err.read, result.err);
    if (fds[2].revents != 0) write_from(in.write, input);
  }
  child.kill_and_reap();
  result.status = child.status();
  result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  return result;
}

RunResult run_program(const std::string& program, std::string_view input,
                      const std::filesystem::path& workdir, std::chrono::milliseconds timeout) {
  return run_command({program}, input, workdir, timeout);
}

}  // namespace suite_testing

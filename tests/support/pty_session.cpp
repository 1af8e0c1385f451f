/*
 * Runs a program on a pty and does all its reading and writing inside the caller's own calls.
 * Output goes through read_available, which drains the master into the raw log and the screen and
 * then writes the screen's replies back. wait_readable sleeps on the master and the child's exit
 * together, and on_exit saves the last settings and closes the slave kept here. A session
 * therefore ends in two steps, the child reaped and then the master at its end, and
 * output_finished needs both.
 */
#include "tests/support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "tests/support/child_process.h"

namespace suite_testing {

using namespace std::chrono_literals;

namespace {

// Call it straight after the failing system call, since the message is taken from errno.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The copies that dup2 puts on 0, 1 and 2 do not carry this flag, so they survive the exec while
// the original descriptors close.
void keep_from_children(int fd) {
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv, const std::filesystem::path& workdir,
                       TermSize size)
    : screen_(size) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(size.rows);
  ws.ws_col = static_cast<unsigned short>(size.cols);
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) fail("openpty");
  master_ = Fd(master);
  slave_ = Fd(slave);
  keep_from_children(master);
  keep_from_children(slave);
  // read_available reads until EAGAIN and write_all takes EAGAIN for a full pty; on a blocking
  // master both would hang instead.
  set_nonblocking(master);
  ::tcgetattr(slave, &initial_termios_);
  final_termios_ = initial_termios_;

  // TIOCSCTTY needs a session leader without a controlling terminal, so the child must be in its
  // own session before this function runs.
  child_ = std::make_unique<ChildProcess>(
      argv, workdir, environment_with({"TERM=xterm-256color", "LINES", "COLUMNS"}), [slave] {
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
      });
}

void PtySession::feed(const char* bytes, std::size_t count) {
  raw_.append(bytes, count);
  screen_.feed(std::string_view(bytes, count));
}

std::size_t PtySession::read_available() {
  std::size_t total = 0;
  std::array<char, 65536> buffer;
  // Bounded, so that a program writing without end still lets the waits look
  // at the screen between reads.
  constexpr std::size_t most_per_call = 4 * buffer.size();
  // The total is tested before each read, so a call may pass the limit of 262144 bytes by less
  // than one buffer.
  while (!master_eof_ && total < most_per_call) {
    const ssize_t got = ::read(master_.get(), buffer.data(), buffer.size());
    if (got > 0) {
      feed(buffer.data(), static_cast<std::size_t>(got));
      total += static_cast<std::size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      // EAGAIN: nothing more for now. EIO or 0: the program's end and every byte read.
      master_eof_ = got == 0 || errno != EAGAIN;
      break;
    }
  }
  flush_replies();
  return total;
}

// The terminal's answers to the program's queries, once the input read so far has been fed.
void PtySession::flush_replies() {
  for (std::string replies = screen_.take_replies(); !replies.empty();
       replies = screen_.take_replies()) {
    write_all(replies);
  }
}

// Writes in as many pieces as the pty takes, for about 5 s at most; whatever is left then, or once
// the program has gone, is dropped without telling the caller.
void PtySession::write_all(std::string_view bytes) {
  const auto deadline = Clock::now() + 5s;
  while (!bytes.empty() && Clock::now() < deadline) {
    const ssize_t put = ::write(master_.get(), bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
    } else if (put < 0 && errno == EAGAIN) {
      // The program is not reading; it may be waiting for us to read what it wrote.
      pollfd fd{master_.get(), POLLOUT | POLLIN, 0};
      ::poll(&fd, 1, poll_timeout(deadline));
      // Output read here may hold a query, whose reply comes back through flush_replies into this
      // method, so the two can nest.
      if ((fd.revents & POLLIN) != 0) read_available();
    } else if (put < 0 && errno != EINTR) {
      return;  // the program has gone
    }
  }
}

void PtySession::send(std::string_view bytes) {
  write_all(bytes);
}

// True says only that something woke the poll, perhaps the exit and not output, so callers read
// again and test their own condition.
bool PtySession::wait_readable(Clock::time_point deadline) {
  // poll skips an entry whose descriptor is -1. A master at its end or an exit already reaped
  // would otherwise stay ready and turn the callers' waits into busy loops.
  std::array<pollfd, 2> fds{{{master_eof_ ? -1 : master_.get(), POLLIN, 0},
                             {child_->ended() ? -1 : child_->exit_fd(), POLLIN, 0}}};
  const int ready = ::poll(fds.data(), fds.size(), poll_timeout(deadline));
  if (fds[1].revents != 0) on_exit();
  return ready > 0;
}

// The settings are read before the slave closes, because current_termios answers from
// final_termios_ from then on.
void PtySession::on_exit() {
  if (!child_->try_reap()) return;
  ::tcgetattr(slave_.get(), &final_termios_);
  // With the last slave side closed, reading the master ends in EIO after the last byte.
  slave_.reset();
}

bool PtySession::output_finished() const {
  return child_->ended() && master_eof_;
}

std::size_t PtySession::pump(std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  std::size_t total = read_available();
  // A wake without bytes leaves total at 0, so the loop goes on under the same deadline and still
  // picks up output written just before the exit.
  while (total == 0 && !output_finished() && wait_readable(deadline)) {
    total += read_available();
  }
  return total;
}

void PtySession::settle(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Every batch of output starts a new quiet period: with the defaults, a byte each 30 ms keeps
  // this going until the 5 s are over, while a gap of 50 ms ends it.
  while (Clock::now() < deadline && pump(quiet) > 0) {
  }
}

// The condition is tested between batches of output, so a state that comes and goes within one
// batch is not seen.
bool PtySession::wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    read_available();
    if (done()) return true;
    if (output_finished() || !wait_readable(deadline)) return done();
  }
}

bool PtySession::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) {
  return wait_until(
      [&] {
        // Rows are searched one by one, so text that wraps onto the next row does not match.
        for (int r = 1; r <= screen_.size().rows; ++r) {
          if (row(r).find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

int PtySession::wait_exit(std::chrono::milliseconds timeout) {
  return wait_until([&] { return output_finished(); }, timeout) ? child_->status() : -1;
}

// Tries to reap first, so an exit that no wait has noticed yet counts; finding one also saves the
// settings and closes the slave.
bool PtySession::running() {
  if (!child_->ended()) on_exit();
  return !child_->ended();
}

void PtySession::resize(int rows, int cols) {
  read_available();  // what was written for the old size is laid out at the old size
  // The screen changes before the pty does, so what the program draws on SIGWINCH is laid out at
  // the new size.
  screen_.resize({rows, cols});
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(master_.get(), TIOCSWINSZ, &ws);
}

void PtySession::signal(int signal) {
  // After the reaping the system may give the pid to another process, so nothing is sent then.
  if (!child_->ended()) ::kill(child_->pid(), signal);
}

pid_t PtySession::pid() const {
  return child_->pid();
}

termios PtySession::current_termios() const {
  if (!slave_.open()) return final_termios_;
  termios now{};
  ::tcgetattr(slave_.get(), &now);
  return now;
}

std::string termios_difference(const termios& before, const termios& after) {
  std::ostringstream out;
  auto compare = [&](const std::string& name, unsigned long was, unsigned long is) {
    if (was == is) return;
    // Nothing has been written before the first difference, so the comma stands only between
    // entries.
    if (out.tellp() > 0) out << ", ";
    out << name << std::hex << std::showbase << " " << was << " -> " << is << std::dec;
  };
  compare("c_iflag", before.c_iflag, after.c_iflag);
  compare("c_oflag", before.c_oflag, after.c_oflag);
  compare("c_cflag", before.c_cflag, after.c_cflag);
  compare("c_lflag", before.c_lflag, after.c_lflag);
  for (int i = 0; i < NCCS; ++i) {
    compare("c_cc[" + std::to_string(i) + "]", before.c_cc[i], after.c_cc[i]);
  }
  compare("ispeed", cfgetispeed(&before), cfgetispeed(&after));
  compare("ospeed", cfgetospeed(&before), cfgetospeed(&after));
  return out.str();
}

int press_until_exit(PtySession& term) {
  // wait_exit returns as soon as the program ends, so 100 ms is just the longest gap between
  // presses; 30 tries take about 3 s.
  for (int tries = 0; tries < 30; ++tries) {
    term.send(" ");
    if (const int status = term.wait_exit(100ms); status != -1) return status;
  }
  return -1;
}

}  // namespace suite_testing

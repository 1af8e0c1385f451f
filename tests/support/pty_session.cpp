#include "tests/support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vterm.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "tests/support/child_process.h"

namespace suite_testing {

namespace {

void append_utf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// One cell as UTF-8: its characters (a base and its combining marks), a blank when empty.
void append_cell(std::string& out, const VTermScreenCell& cell) {
  if (cell.chars[0] == 0) {
    out += ' ';
    return;
  }
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    append_utf8(out, cell.chars[i]);
  }
}

void trim_blanks(std::string& text) {
  text.erase(text.find_last_not_of(' ') + 1);
}

// Cells laid out in a row; a wide character's second cell adds nothing.
template <typename CellAt>
std::string row_text(int cols, CellAt cell_at) {
  std::string text;
  for (int col = 0; col < cols;) {
    const VTermScreenCell cell = cell_at(col);
    append_cell(text, cell);
    col += cell.width > 0 ? cell.width : 1;
  }
  trim_blanks(text);
  return text;
}

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void keep_from_children(int fd) {
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const CursorPos& pos) {
  return out << "(row " << pos.row << ", col " << pos.col << ")";
}

struct ScreenEvents {
  static int pushline(int cols, const VTermScreenCell* cells, void* user) {
    auto* session = static_cast<PtySession*>(user);
    session->scrollback_.push_back(row_text(cols, [&](int col) { return cells[col]; }));
    return 1;
  }

  static int termprop(VTermProp prop, VTermValue* value, void* user) {
    auto* session = static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) session->cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) session->alt_screen_ = value->boolean != 0;
    return 1;
  }

  // Answers to the program's queries; sent once the current input has been fed.
  static void reply(const char* bytes, size_t count, void* user) {
    static_cast<PtySession*>(user)->replies_.append(bytes, count);
  }

  static constexpr VTermScreenCallbacks callbacks{
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = termprop,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = pushline,
      .sb_popline = nullptr,
  };
};

PtySession::PtySession(const std::vector<std::string>& argv, const std::filesystem::path& workdir,
                       TermSize size)
    : size_(size) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(size.rows);
  ws.ws_col = static_cast<unsigned short>(size.cols);
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) fail("openpty");
  master_ = Fd(master);
  slave_ = Fd(slave);
  keep_from_children(master);
  keep_from_children(slave);
  set_nonblocking(master);
  ::tcgetattr(slave, &initial_termios_);
  final_termios_ = initial_termios_;

  vt_.reset(vterm_new(size.rows, size.cols));
  vterm_set_utf8(vt_.get(), 1);
  vterm_output_set_callback(vt_.get(), ScreenEvents::reply, this);
  screen_ = vterm_obtain_screen(vt_.get());
  vterm_screen_set_callbacks(screen_, &ScreenEvents::callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  child_ = std::make_unique<ChildProcess>(
      argv, workdir, environment_with({"TERM=xterm-256color", "LINES", "COLUMNS"}), [slave] {
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
      });
}

void PtySession::VTermDeleter::operator()(VTerm* vt) const {
  vterm_free(vt);
}

void PtySession::feed(const char* bytes, std::size_t count) {
  raw_.append(bytes, count);
  vterm_input_write(vt_.get(), bytes, count);
}

std::size_t PtySession::read_available() {
  std::size_t total = 0;
  std::array<char, 65536> buffer;
  // Bounded, so that a program writing without end still lets the waits look
  // at the screen between reads.
  constexpr std::size_t most_per_call = 4 * buffer.size();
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

void PtySession::flush_replies() {
  while (!replies_.empty()) {
    const std::string replies = std::move(replies_);
    replies_.clear();
    write_all(replies);
  }
}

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
      if ((fd.revents & POLLIN) != 0) read_available();
    } else if (put < 0 && errno != EINTR) {
      return;  // the program has gone
    }
  }
}

void PtySession::send(std::string_view bytes) {
  write_all(bytes);
}

bool PtySession::wait_readable(Clock::time_point deadline) {
  std::array<pollfd, 2> fds{{{master_eof_ ? -1 : master_.get(), POLLIN, 0},
                             {child_->ended() ? -1 : child_->exit_fd(), POLLIN, 0}}};
  const int ready = ::poll(fds.data(), fds.size(), poll_timeout(deadline));
  if (fds[1].revents != 0) on_exit();
  return ready > 0;
}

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
  while (total == 0 && !output_finished() && wait_readable(deadline)) {
    total += read_available();
  }
  return total;
}

void PtySession::settle(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline && pump(quiet) > 0) {
  }
}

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
        for (int r = 1; r <= size_.rows; ++r) {
          if (row(r).find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

int PtySession::wait_exit(std::chrono::milliseconds timeout) {
  return wait_until([&] { return output_finished(); }, timeout) ? child_->status() : -1;
}

bool PtySession::running() {
  if (!child_->ended()) on_exit();
  return !child_->ended();
}

std::string PtySession::row(int r) const {
  return row_text(size_.cols, [&](int col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r - 1, col}, &cell);
    return cell;
  });
}

std::vector<std::string> PtySession::rows() const {
  std::vector<std::string> all;
  for (int r = 1; r <= size_.rows; ++r) all.push_back(row(r));
  return all;
}

std::string PtySession::screen_dump() const {
  std::ostringstream out;
  out << "screen " << size_.rows << "x" << size_.cols << ", cursor " << cursor() << "\n";
  for (int r = 1; r <= size_.rows; ++r) {
    out << (r < 10 ? " " : "") << r << "|" << row(r) << "\n";
  }
  return out.str();
}

CursorPos PtySession::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
  return {pos.row + 1, pos.col + 1};
}

void PtySession::resize(int rows, int cols) {
  read_available();  // what was written for the old size is laid out at the old size
  size_ = {rows, cols};
  vterm_set_size(vt_.get(), rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(master_.get(), TIOCSWINSZ, &ws);
}

void PtySession::signal(int signal) {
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

}  // namespace suite_testing

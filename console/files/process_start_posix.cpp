/*
 * Readies a process through direct system calls, first its descriptors 0 to 2, then its signal
 * actions; neither function needs the other or reports a failure.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "console/files/process_start.h"

namespace console {

void open_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor is the closed one.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // They differ when an earlier open failed: with 0 still closed, the open meant for 1 returns
    // 0, a write-only standard input.
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

void handle_ending_signals(void (*handler)(int)) {
  static constexpr int ending_signals[] = {
      SIGTERM,   SIGHUP,  SIGQUIT, SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGABRT, SIGTRAP,
      SIGSYS,    SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
  };
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int sig : ending_signals) ::sigaction(sig, &action, nullptr);
  // The real-time bounds may be known only at run time, as in glibc, so they cannot join the
  // constexpr table.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) ::sigaction(sig, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace console

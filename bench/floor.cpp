// The least a program can do: copy its input to its output until the input
// ends. Linked static like the suite's programs, it gives the floor of every
// figure the benchmark takes: the round trip of an echo on a pty, the cost of
// a run, the memory of a process waiting for input.
#include <unistd.h>

int main() {
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n <= 0 || ::write(1, buffer, static_cast<size_t>(n)) != n) return 0;
  }
}

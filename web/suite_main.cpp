// The page's one module holds all six programs; main runs the one the page
// names: `main(["evtcast"])`.
#include <string_view>

#include "browser_host.h"
#include "console/session/program.h"

// SUITE_PROGRAMS is the build's list of programs, X(evtcast)X(solocast)...;
// each program defines its own `<name>::program`.
#define X(name)                          \
  namespace name {                       \
  extern const console::Program program; \
  }
SUITE_PROGRAMS
#undef X

namespace {

struct Entry {
  std::string_view command;
  const console::Program& program;
};

const Entry kPrograms[] = {
#define X(name) {#name, name::program},
    SUITE_PROGRAMS
#undef X
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  for (const Entry& entry : kPrograms)
    if (entry.command == argv[1]) return console::run_in_page(entry.program);
  return 2;
}

// The page's one module holds all six programs; main runs the one the page
// names: `main(["evtcast"])`.
#include <string_view>

// SUITE_PROGRAMS is the build's list of programs, X(evtcast)X(solocast)...;
// each program's own main is renamed <name>_main by the browser build.
#define X(name) int name##_main(int, char**);
SUITE_PROGRAMS
#undef X

namespace {

struct Entry {
  std::string_view command;
  int (*main)(int, char**);
};

constexpr Entry kPrograms[] = {
#define X(name) {#name, name##_main},
    SUITE_PROGRAMS
#undef X
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  for (const Entry& entry : kPrograms)
    if (entry.command == argv[1]) return entry.main(argc - 1, argv + 1);
  return 2;
}

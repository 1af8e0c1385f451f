// The page's one module holds all six programs; main runs the one the page
// names: `main(["evtcast"])`.
#include <emscripten.h>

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

// The launcher's list: each program tells the page its name and summary
// (the browser's console::run answers "--describe" without starting).
extern "C" EMSCRIPTEN_KEEPALIVE void satkit_describe_programs() {
  for (const Entry& entry : kPrograms) {
    char describe[] = "--describe";
    char* argv[] = {const_cast<char*>(entry.command.data()), describe, nullptr};
    entry.main(2, argv);
  }
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  for (const Entry& entry : kPrograms)
    if (entry.command == argv[1]) return entry.main(argc - 1, argv + 1);
  return 2;
}

// The page's one module holds all six programs; main runs the one the page
// names: `main(["evtcast"])`.
#include <emscripten.h>

#include <string_view>

namespace {

// Each program's own main, renamed by the browser build.
using ProgramMain = int (*)(int, char**);

}  // namespace

int evtcast_main(int, char**);
int solocast_main(int, char**);
int timekit_main(int, char**);
int stampcnv_main(int, char**);
int feedz_main(int, char**);
int driftfix_main(int, char**);

namespace {

struct Entry {
  std::string_view command;
  ProgramMain main;
};

constexpr Entry kPrograms[] = {
    {"evtcast", evtcast_main},   {"solocast", solocast_main}, {"timekit", timekit_main},
    {"stampcnv", stampcnv_main}, {"feedz", feedz_main},       {"driftfix", driftfix_main},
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

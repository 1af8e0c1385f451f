// What a program of the suite hands its host: its names, its body and the
// files --help names. Each program defines one, in a namespace named after
// its command (`const console::Program evtcast::program`); a host's main runs
// it (console/unix/main.cpp, console/windows/main.cpp), the page picks one by
// name (web/suite_main.cpp), and a test may run its body on the fake host.
#pragma once

namespace console {

struct Program {
  const char* command;  // "evtcast"
  const char* module;   // "EVTCAST ": always 8 characters
  const char* summary;  // one line for --help
  void (*body)();
  const char* data_file = nullptr;  // "EVTCAST.DAT": --help names it and its installed sample
  const char* guide = nullptr;      // "KITGUIDE.TXT": --help names it where it is installed
};

}  // namespace console

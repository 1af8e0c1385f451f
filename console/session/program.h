// What a program of the suite gives the console: its names, its body and the
// files --help names.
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

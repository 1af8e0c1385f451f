// Keys from a pipe or a file, read in a thread of its own: a pipe cannot be
// waited on together with an event. The thread reads one chunk ahead and waits
// until it is taken, so a long script never piles up in memory.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>

#include "console/session/host.h"

namespace console {

class PipeReader {
 public:
  explicit PipeReader(HANDLE input);
  ~PipeReader();
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;

  // Set while a chunk or the end waits to be taken.
  HANDLE ready() const { return ready_; }
  KeyRead take(std::string& bytes);

 private:
  static DWORD WINAPI thread_main(void* self);
  void read_until_end();

  HANDLE input_;
  HANDLE ready_;  // manual reset
  HANDLE taken_;  // auto reset: the chunk was taken, read the next one
  HANDLE thread_ = nullptr;
  std::mutex mutex_;
  std::string chunk_;
  bool ended_ = false;
  bool stopping_ = false;
};

}  // namespace console

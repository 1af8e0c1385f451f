// Keys from a pipe or a file, read in a thread of its own: a pipe cannot be
// waited on together with an event. The thread reads one chunk ahead and waits
// until it is taken, so a long script never piles up in memory.
//
// A look for keys finds the keys the pipe holds, as a reader of a pipe on Unix
// does: where the thread is reading bytes that are there, or about to, the
// look waits for them (a moment), and finds none only where the pipe is empty.
#pragma once

#include <windows.h>

#include <condition_variable>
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
  // What the thread is doing between two chunks.
  enum class Reading {
    deciding,       // the last chunk was taken: it looks at the pipe next
    bytes_waiting,  // reading bytes that are there: the read returns at once
    pipe_empty,     // waiting in a read for bytes to come
  };

  static DWORD WINAPI thread_main(void* self);
  void read_until_end();
  // Whether a read of the input returns at once (bytes are there, or the end).
  bool read_returns_at_once() const;

  HANDLE input_;
  HANDLE ready_;  // manual reset
  HANDLE taken_;  // auto reset: the chunk was taken, read the next one
  HANDLE thread_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;  // the reading, the chunk or the end changed
  std::string chunk_;
  Reading reading_ = Reading::deciding;
  bool ended_ = false;
  bool stopping_ = false;
};

}  // namespace console

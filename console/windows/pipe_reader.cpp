/*
 * Moves bytes from a blocking ReadFile in a worker thread to a caller that must not block. The
 * worker appends a chunk under the mutex, sets ready_ and sleeps on taken_; take() empties the
 * chunk and sets taken_, which lets the next read start. The end of input, a failed read included,
 * leaves ready_ set for good.
 */
#include "console/windows/pipe_reader.h"

namespace console {
namespace {

constexpr DWORD chunk_size = 64;
// How long the end waits for a thread stuck in a read that cannot be cut short.
constexpr DWORD stop_patience_ms = 100;

}  // namespace

PipeReader::PipeReader(HANDLE input)
    : input_(input),
      ready_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      taken_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  // Started in the body, once all members are initialized, because the thread uses the mutex, the
  // events and the flags at once.
  thread_ = ::CreateThread(nullptr, 0, thread_main, this, 0, nullptr);
  if (!thread_) {
    ended_ = true;  // an input that cannot be read is an input that has ended
    ::SetEvent(ready_);
  }
}

PipeReader::~PipeReader() {
  if (thread_) {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ::SetEvent(taken_);
    ::CancelSynchronousIo(thread_);
    ::WaitForSingleObject(thread_, stop_patience_ms);
    ::CloseHandle(thread_);
  }
  ::CloseHandle(ready_);
  ::CloseHandle(taken_);
}

DWORD WINAPI PipeReader::thread_main(void* self) {
  static_cast<PipeReader*>(self)->read_until_end();
  return 0;
}

void PipeReader::read_until_end() {
  char buffer[chunk_size];
  for (;;) {
    DWORD got = 0;
    const bool read = ::ReadFile(input_, buffer, chunk_size, &got, nullptr) != 0;
    {
      const std::lock_guard lock(mutex_);
      // Tested before the result of the read: a read cancelled by the destructor fails too, and
      // would otherwise be recorded as the end of the input.
      if (stopping_) return;
      if (!read || got == 0) {
        ended_ = true;
        ::SetEvent(ready_);
        return;
      }
      chunk_.append(buffer, got);
      ::SetEvent(ready_);
    }
    ::WaitForSingleObject(taken_, INFINITE);
    const std::lock_guard lock(mutex_);
    if (stopping_) return;
  }
}

KeyRead PipeReader::take(std::string& bytes) {
  const std::lock_guard lock(mutex_);
  if (!chunk_.empty()) {
    bytes += chunk_;
    chunk_.clear();
    if (!ended_) ::ResetEvent(ready_);
    ::SetEvent(taken_);
    return KeyRead::bytes;
  }
  // After the end ready_ is not reset, so a wait returns at once and each further call answers
  // ended.
  return ended_ ? KeyRead::ended : KeyRead::none;
}

}  // namespace console

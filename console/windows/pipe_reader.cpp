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

// Only the thread touches the input: a look at a pipe while a read of it is
// under way would wait for that read.
bool PipeReader::read_returns_at_once() const {
  if (::GetFileType(input_) != FILE_TYPE_PIPE) return ::GetFileType(input_) == FILE_TYPE_DISK;
  DWORD waiting = 0;
  // A pipe that cannot be looked at has lost its writer: the read ends at once.
  return !::PeekNamedPipe(input_, nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0;
}

void PipeReader::read_until_end() {
  char buffer[chunk_size];
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) return;
      reading_ = read_returns_at_once() ? Reading::bytes_waiting : Reading::pipe_empty;
    }
    changed_.notify_all();
    DWORD got = 0;
    const bool at_end = !::ReadFile(input_, buffer, chunk_size, &got, nullptr) || got == 0;
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) return;
      ended_ = at_end;
      chunk_.append(buffer, got);
      ::SetEvent(ready_);
    }
    changed_.notify_all();
    if (at_end) return;
    ::WaitForSingleObject(taken_, INFINITE);
  }
}

KeyRead PipeReader::take(std::string& bytes) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock,
                [this] { return !chunk_.empty() || ended_ || reading_ == Reading::pipe_empty; });
  if (!chunk_.empty()) {
    bytes += chunk_;
    chunk_.clear();
    if (!ended_) ::ResetEvent(ready_);
    reading_ = Reading::deciding;
    ::SetEvent(taken_);
    return KeyRead::bytes;
  }
  return ended_ ? KeyRead::ended : KeyRead::none;
}

}  // namespace console

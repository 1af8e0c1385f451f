// The page as the console's host: the screen is xterm.js (80 x 25, drawn by the
// same terminal drawing as on Unix), keys are the bytes xterm.js sends, files
// live in IndexedDB, and the end of a run is told to the page. The JavaScript
// half is browser_host.js; the page's state behind it is site/app.js.
#include "browser_host.h"

#include <emscripten.h>

#include <string>
#include <string_view>

#include "console/session/host.h"

extern "C" {
// browser_host.js
void satkit_write_screen(const char* bytes, int length);
int satkit_take_keys(char* buffer, int capacity);
// Suspends the program (Asyncify) until keys, the Break button or the
// timeout: 0 keys, 1 timeout, 2 an event.
int satkit_wait_for_input(int timeout_ms);
int satkit_take_break();
void satkit_file_committed(const char* name);
void satkit_program_ended(int status);
}

namespace console {

namespace {

class BrowserHost final : public Host {
 public:
  ScreenKind screen_kind() const override { return ScreenKind::terminal; }

  void write_screen(std::string_view bytes) override {
    satkit_write_screen(bytes.data(), static_cast<int>(bytes.size()));
  }

  // The page's terminal never changes size.
  WindowSize window_size() override { return {25, 80}; }

  bool keys_are_scripted() const override { return false; }

  KeyRead read_keys() override {
    char chunk[64];
    const int count = satkit_take_keys(chunk, sizeof chunk);
    if (count == 0) return KeyRead::none;
    inbox_->arrived({chunk, static_cast<std::size_t>(count)});
    return KeyRead::bytes;
  }

  WakeReason wait_for_keys(int timeout_ms) override {
    switch (satkit_wait_for_input(timeout_ms)) {
      case 0:
        return WakeReason::keys;
      case 1:
        return WakeReason::timeout;
      default:
        return WakeReason::event;
    }
  }

  HostEvents take_events() override {
    HostEvents events;
    events.break_requested = satkit_take_break() != 0;
    return events;
  }

  std::int64_t now_ms() override { return static_cast<std::int64_t>(emscripten_get_now()); }

  void file_committed(const std::string& name) override { satkit_file_committed(name.c_str()); }

  void begin(KeyInbox& keys) override { inbox_ = &keys; }

 private:
  KeyInbox* inbox_ = nullptr;
};

}  // namespace

int run_in_page(const Program& program) {
  BrowserHost host;
  const int status = run_session(host, program);
  satkit_program_ended(status);
  return status;
}

}  // namespace console

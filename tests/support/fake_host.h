// A host that runs a console session in process, for the session's own tests: keys typed
// in, the screen's bytes gathered (and, for a terminal, shown on an emulated one where the
// test support has libvterm: not in the Windows build), a clock that moves only while the
// session waits, and the files committed or missed.
//
//   FakeHost host;                                // a terminal of 80 x 25, keys typed
//   host.type("2.5\r");
//   host.when_waiting([](FakeHost& h) { h.type(" "); }, 600ms);
//   EXPECT_EQ(console::run_session(host, program), 0);
//   EXPECT_EQ(host.terminal().row(1), "Number? 2.5");
//
// Whenever the session waits with nothing to read, the next step given to when_waiting()
// happens once its delay has passed on the host's clock; a wait with a timeout shorter than
// that delay just ends in the timeout. A wait without a timeout and without a step left
// fails the test and ends the keys, so the session ends instead of hanging.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/session/host.h"
#ifdef SUITE_EMULATED_SCREEN
#include "tests/support/emulated_screen.h"
#else
#include "tests/support/term_size.h"
#endif

namespace suite_testing {

#ifndef SUITE_EMULATED_SCREEN
// Without libvterm a terminal's bytes are only gathered: this screen shows nothing and has
// no rows for a test to read.
class EmulatedScreen {
 public:
  explicit EmulatedScreen(TermSize) {}
  void feed(std::string_view) {}
  void resize(TermSize) {}
};
#endif

class FakeHost : public console::Host {
 public:
  using Screen = console::ScreenKind;
  enum class Keys { typed, scripted };  // scripted: they end when every byte is read
  using Step = std::function<void(FakeHost&)>;

  explicit FakeHost(Screen screen = Screen::terminal, Keys keys = Keys::typed, TermSize size = {})
      : screen_(screen), keys_(keys), size_(size), terminal_(size) {}

  // ---- What the test does to the session
  void type(std::string_view bytes) { typed_ += bytes; }
  void press_break() { events_.break_requested = true; }
  void resize(TermSize size) {
    size_ = size;
    terminal_.resize(size);
    events_.resized = true;
  }
  void when_waiting(Step step, std::chrono::milliseconds delay = {}) {
    steps_.push_back({std::move(step), delay.count()});
  }
  // The screen takes nothing more once `text` has reached it ("": after its first write), as a
  // stalled link: the host says so, and drops what comes after.
  void stall_after(std::string text) { stall_after_ = std::move(text); }

  // ---- What the test reads of it
  const std::string& screen_bytes() const { return screen_bytes_; }
  const EmulatedScreen& terminal() const { return terminal_; }
  const std::vector<std::string>& committed_files() const { return committed_; }
  const std::string& missing_data_file() const { return missing_; }
  std::int64_t clock_ms() const { return now_; }
  // The session took the host over and gave it back.
  bool given_back() const { return began_ && ended_; }

  // ---- console::Host
  console::ScreenKind screen_kind() const override { return screen_; }
  void write_screen(std::string_view bytes) override {
    if (stalled_) return;
    screen_bytes_ += bytes;
    if (screen_ == Screen::terminal) terminal_.feed(bytes);
    stalled_ = stall_after_ && screen_bytes_.find(*stall_after_) != std::string::npos;
  }
  console::WindowSize window_size() override { return {size_.rows, size_.cols}; }
  bool screen_stalled() const override { return stalled_; }

  bool keys_are_scripted() const override { return keys_ == Keys::scripted; }
  console::KeyRead read_keys() override {
    if (typed_.empty())
      return keys_are_scripted() || keys_ended_ ? console::KeyRead::ended : console::KeyRead::none;
    inbox_->arrived(std::exchange(typed_, {}));
    return console::KeyRead::bytes;
  }
  console::WakeReason wait_for_keys(int timeout_ms) override {
    if (!typed_.empty() || keys_ended_) return console::WakeReason::keys;
    if (has_events()) return console::WakeReason::event;
    if (!steps_.empty() && (timeout_ms < 0 || steps_.front().delay_ms <= timeout_ms)) {
      now_ += steps_.front().delay_ms;
      const Step step = std::move(steps_.front().step);
      steps_.pop_front();
      step(*this);
      return typed_.empty() ? console::WakeReason::event : console::WakeReason::keys;
    }
    if (timeout_ms >= 0) {
      now_ += timeout_ms;
      if (!steps_.empty()) steps_.front().delay_ms -= timeout_ms;
      return console::WakeReason::timeout;
    }
    ADD_FAILURE() << "the session waits for keys with nothing more to give it";
    keys_ended_ = true;
    return console::WakeReason::keys;
  }
  console::HostEvents take_events() override { return std::exchange(events_, {}); }

  std::int64_t now_ms() override { return now_; }

  void file_committed(const std::string& name) override { committed_.push_back(name); }
  void data_file_missing(const std::string& name) override { missing_ = name; }

  void begin(console::KeyInbox& keys) override {
    inbox_ = &keys;
    began_ = true;
  }
  void end() override { ended_ = true; }

 private:
  struct Waiting {
    Step step;
    std::int64_t delay_ms;
  };

  bool has_events() const { return events_.break_requested || events_.resized || events_.resumed; }

  const Screen screen_;
  const Keys keys_;
  TermSize size_;
  EmulatedScreen terminal_;
  std::string typed_;
  console::KeyInbox* inbox_ = nullptr;
  bool keys_ended_ = false;
  console::HostEvents events_;
  std::deque<Waiting> steps_;
  std::int64_t now_ = 0;
  std::string screen_bytes_;
  std::optional<std::string> stall_after_;
  bool stalled_ = false;
  std::vector<std::string> committed_;
  std::string missing_;
  bool began_ = false;
  bool ended_ = false;
};

}  // namespace suite_testing

// What the session's tests run: program bodies, the steps a test takes while a body waits,
// and the endings each body comes to. session_test runs them in every build;
// session_screen_test also reads the rows of the emulated terminal, which the Windows
// build has not.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "console/session/console.h"
#include "console/session/program.h"
#include "tests/support/fake_host.h"

namespace console::test_bodies {

using namespace std::chrono_literals;
using suite_testing::FakeHost;
using Rows = std::vector<std::string>;
// The first `rows` rows a screen shows, as one kind of test reads them.
using ShownRows = Rows (*)(const FakeHost& host, std::size_t rows);

inline constexpr const char* hit_any_key = "Hit any key to return to system";

inline int run_body(FakeHost& host, void (*body)()) {
  const Program program{"session_test", "SESSION ", "Runs a test body.", body};
  return run_session(host, program);
}

// What a body found, for the test to look at after the run.
inline Text& seen() {
  static Text text;
  return text;
}

inline void ask_number() {
  Real32 number = 0;
  input_values("Number", true, {&number});
  print_item(Value(number), PrintSep::newline);
}

inline void ask_name() {
  Text name;
  input_values("Name", true, {&name});
  seen() = name;
}

inline void poll_until_q() {
  print_line("Polling");
  while (poll_key() != "q") {
  }
  print_line("Done");
}

inline void labelled_error() {
  print_line("Before the label");
  line_label(30);
  print_line("After the label");
  blank_lines(2);
  raise_run_error(err::file_not_found);
}

inline void unlabelled_error() {
  print_line("No label here");
  raise_run_error(err::division_by_zero);
}

inline void press_break(FakeHost& host) {
  host.press_break();
}

inline void type_ctrl_c(FakeHost& host) {
  host.type("\x03");
}

// The message names the label reached and the statements counted since it.
struct FatalErrorCase {
  const char* what;
  void (*body)();
  Rows rows;
};
inline const FatalErrorCase fatal_error_cases[] = {
    {"labelled",
     labelled_error,
     {"Before the label", "After the label", "", "", "",
      "File not found in line 30 of module SESSION  at address 001E:0003", "", hit_any_key}},
    {"unlabelled",
     unlabelled_error,
     {"No label here", "", "Division by zero in module SESSION  at address 0000:0001", "",
      hit_any_key}},
};

struct BreakCase {
  const char* what;
  void (*body)();
  std::string typed;
  void (*while_waiting)(FakeHost&);  // then, when the body waits
  Rows rows;
};
inline const BreakCase break_cases[] = {
    {"the host's break while polling",
     poll_until_q,
     "",
     press_break,
     {"Polling", "*Break*", hit_any_key}},
    {"Ctrl-C during an answer", ask_name, "ab", type_ctrl_c, {"Name? ab*Break*", hit_any_key}},
    {"the host's break during an answer",
     ask_name,
     "abc",
     press_break,
     {"Name? abc*Break*", hit_any_key}},
    // Typed ahead, the break takes effect where the next statement starts.
    {"Ctrl-C typed ahead of an answer", ask_name, "ab\x03", nullptr, {"*Break*", hit_any_key}},
};

// A key already on its way when the message appears does not end the pause.
inline void expect_fatal_errors_shown(FakeHost::Screen screen, ShownRows shown) {
  for (const FatalErrorCase& c : fatal_error_cases) {
    SCOPED_TRACE(c.what);
    FakeHost host(screen);
    host.when_waiting([](FakeHost& h) { h.type("x"); }, 100ms);
    host.when_waiting([](FakeHost& h) { h.type("y"); }, 600ms);
    EXPECT_EQ(run_body(host, c.body), 1);
    EXPECT_EQ(shown(host, c.rows.size()), c.rows);
    EXPECT_GE(host.clock_ms(), 700) << "the key typed during the pause ended it";
    EXPECT_TRUE(host.given_back());
  }
}

inline void expect_breaks_shown(FakeHost::Screen screen, ShownRows shown) {
  for (const BreakCase& c : break_cases) {
    SCOPED_TRACE(c.what);
    FakeHost host(screen);
    host.type(c.typed);
    if (c.while_waiting) host.when_waiting(c.while_waiting);
    host.when_waiting([](FakeHost& h) { h.type(" "); }, 600ms);
    EXPECT_EQ(run_body(host, c.body), 130);
    EXPECT_EQ(shown(host, c.rows.size()), c.rows);
    EXPECT_TRUE(host.given_back());
  }
}

}  // namespace console::test_bodies

// A session's questions answered in order on a pseudo-terminal, failing the test with the
// screen where a prompt does not show.
//
//   ASSERT_TRUE(answer_in_turn(term, {{"press any key", " "}, {"MAKE SELECTION:", "1\r"}}));
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/support/pty_session.h"

namespace suite_testing {

// One question of a session and the keys that answer it.
struct PromptAndKeys {
  const char* prompt;
  const char* keys;
};

// Sends each answer once its prompt shows, in order; a prompt that does not show
// fails, with the screen.
::testing::AssertionResult answer_in_turn(PtySession& term,
                                          std::initializer_list<PromptAndKeys> answers);

}  // namespace suite_testing

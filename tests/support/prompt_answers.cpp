/*
 * Each entry gets its own wait with the default limit, and the first prompt that stays away ends
 * the walk, so no later keys are sent.
 */
#include "tests/support/prompt_answers.h"

namespace suite_testing {

::testing::AssertionResult answer_in_turn(PtySession& term,
                                          std::initializer_list<PromptAndKeys> answers) {
  for (const PromptAndKeys& answer : answers) {
    if (!term.wait_for_text(answer.prompt))
      return ::testing::AssertionFailure() << "no \"" << answer.prompt << "\" on\n"
                                           << term.screen_dump();
    term.send(answer.keys);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace suite_testing

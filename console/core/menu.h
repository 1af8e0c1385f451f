// Menus: an answer compared by exact equality with a table of entries, in the
// table's order, the first equal one chosen. A program writes its menu as a
// table of entries whose `answer` member is what the user types or presses,
// so the order of the comparisons is the order of the table.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "console/core/types.h"

namespace console {

// An entry of the usual kind: an answer and what it leads to.
template <typename Answer, typename Action>
struct MenuEntry {
  Answer answer;
  Action action;
};

// The first entry whose answer equals `answer`, or nullptr when none does.
template <typename Choice, typename Entry, std::size_t N>
const Entry* chosen_entry(const Choice& answer, const Entry (&menu)[N]) {
  for (const Entry& entry : menu) {
    if (answer == entry.answer) return &entry;
  }
  return nullptr;
}

// For the questions with one way out: true when the answer is one of `texts`.
inline bool is_one_of(const Text& answer, std::initializer_list<std::string_view> texts) {
  for (std::string_view text : texts) {
    if (answer == text) return true;
  }
  return false;
}

}  // namespace console

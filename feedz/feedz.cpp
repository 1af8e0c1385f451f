// feedz: the characteristic impedance of air-dielectric parallel-wire and
// coaxial lines, or the dimension that gives a wanted impedance. One endless
// loop of menu passes; the program has no exit of its own.
#include "console/core/menu.h"
#include "console/session/console.h"
#include "feedz/line_calc.h"

namespace {

using console::ask;
using console::blank_lines;
using console::chosen_entry;
using console::clear_screen;
using console::line_label;
using console::no_line_label;
using console::print_line;
using console::print_using;
using console::PrintSep;
using console::Real32;
using console::wait_key;

// ---- The menu ---------------------------------------------------------------

void show_menu() {
  print_line();
  print_line();
  print_line("TRANSMISSION LINE IMPEDANCE by QM4TRV.  If you like it pass it on.");
  print_line("If you want changes, let me know.  Air-dielectric, factor others. ");
  print_line();
  print_line("SELECT OPERATION (Entries are in inches and ohms)");
  print_line("  1. Unknown   Z              for parallel wires");
  print_line("  2. Unknown DIAMETER of conductor for parallel wires");
  print_line("  3. Unknown SPACING  of conductor for parallel wires");
  print_line("  4. Unknown   Z              for coaxial cable");
  print_line("  5. Unknown CENTER conductor for coaxial cable");
  print_line("  6. Unknown OUTER  conductor for coaxial cable");
  print_line();
}

// ---- The operation screens --------------------------------------------------

// Every operation screen asks two dimensions and shows one result; they differ
// only in their texts, the calculation and where a blank line stands.
struct Operation {
  Real32 answer;  // its number in the menu
  bool blank_before_title;
  const char* title;
  const char* first_prompt;
  const char* second_prompt;
  Real32 (*solve)(Real32 first, Real32 second);
  bool blank_before_result;
  const char* result_label;  // a line of its own, above the result
  const char* result_pattern;
  int blanks_after_result;
  const char* menu_line;
  // The screens are laid out one after the other, so a failure inside a screen
  // reports the key-wait label of the screen before it (none for the first).
  int key_wait_label;
};

constexpr Operation kOperations[] = {
    {.answer = 1,
     .blank_before_title = true,
     .title = "Parallel lines and unknown Z:",
     .first_prompt = "Enter spacing in inches: ",
     .second_prompt = "Enter diameter of conductor in inches: ",
     .solve = &feedz::parallel_impedance,
     .blank_before_result = true,
     .result_label = "Z= ",
     .result_pattern = "     ###.##",
     .blanks_after_result = 1,
     .menu_line = "ENTER for menu",
     .key_wait_label = 400},
    {.answer = 2,
     .blank_before_title = true,
     .title = "Parallel lines and unknown conductor diameter: ",
     .first_prompt = "Enter desired Z (in ohms): ",
     .second_prompt = "Enter spacing of conductors: ",
     .solve = &feedz::parallel_diameter,
     .blank_before_result = false,
     .result_label = "Conductor diameter is: ",
     .result_pattern = "                   ###.##",
     .blanks_after_result = 0,
     .menu_line = "ENTER for menu",
     .key_wait_label = 410},
    {.answer = 3,
     .blank_before_title = true,
     .title = "Parallel lines and unknown conductor spacing: ",
     .first_prompt = "Enter desired Z (in ohms): ",
     .second_prompt = "Enter diameter of conductors: ",
     .solve = &feedz::parallel_spacing,
     .blank_before_result = false,
     .result_label = "Conductor spacing is: ",
     .result_pattern = "                      ###.##",
     .blanks_after_result = 1,
     .menu_line = "ENTER for menu",
     .key_wait_label = 430},
    {.answer = 4,
     .blank_before_title = false,
     .title = "Coaxial line and unknown Z: ",
     .first_prompt = "Enter ID of outer conductor in inches: ",
     .second_prompt = "Enter OD of inner conductor in inches: ",
     .solve = &feedz::coax_impedance,
     .blank_before_result = true,
     .result_label = "Z= ",
     .result_pattern = "###.##",
     .blanks_after_result = 1,
     .menu_line = "Enter for menu",
     .key_wait_label = 450},
    {.answer = 5,
     .blank_before_title = false,
     .title = "   Coaxial line and unknown center conductor (OD).",
     .first_prompt = "Enter desired Z (in ohms): ",
     .second_prompt = "Enter ID of outer conductor in inches: ",
     .solve = &feedz::coax_inner_diameter,
     .blank_before_result = true,
     .result_label = "INNER conductor outside diameter is:",
     .result_pattern = "                                 ###.##",
     .blanks_after_result = 2,
     .menu_line = "Enter for menu",
     .key_wait_label = 500},
    {.answer = 6,
     .blank_before_title = true,
     .title = "Coaxial line and unknown outer conductor",
     .first_prompt = "Enter desired Z (in ohms): ",
     .second_prompt = "Enter OD of inner conductor in inches: ",
     .solve = &feedz::coax_outer_diameter,
     .blank_before_result = true,
     .result_label = "OUTER conductor inside diameter is:",
     .result_pattern = "                                       ###.##",
     .blanks_after_result = 2,
     .menu_line = "Enter for menu",
     .key_wait_label = 550},
};

// The calculation runs right after the second answer, before any further line.
void show_operation_screen(const Operation& operation) {
  if (operation.blank_before_title) print_line();
  print_line(operation.title);
  print_line();
  Real32 first = 0;
  ask(operation.first_prompt, true, &first);
  print_line();
  Real32 second = 0;
  ask(operation.second_prompt, true, &second);
  const Real32 result = operation.solve(first, second);
  if (operation.blank_before_result) print_line();
  print_line(operation.result_label);
  print_using(operation.result_pattern, result, PrintSep::newline);
  blank_lines(operation.blanks_after_result);
  print_line(operation.menu_line);
}

// ---- The program ------------------------------------------------------------

// A number the menu does not list runs the first operation, after a blank line.
const Operation& chosen_operation(Real32 menu_choice) {
  if (const Operation* operation = chosen_entry(menu_choice, kOperations)) {
    return *operation;
  }
  print_line();
  return kOperations[0];
}

void run_operation(const Operation& operation) {
  if (&operation == &kOperations[0]) {
    no_line_label();
  } else {
    line_label((&operation - 1)->key_wait_label);
  }
  show_operation_screen(operation);
  line_label(operation.key_wait_label);
  wait_key();
}

void menu_pass() {
  no_line_label();
  clear_screen();
  show_menu();
  Real32 menu_choice = 0;
  ask("    ENTER NUMBER:  ", true, &menu_choice);
  run_operation(chosen_operation(menu_choice));
}

void body() {
  for (;;) menu_pass();
}

}  // namespace

// The program as the hosts run it.
namespace feedz {
extern const console::Program program{
    "feedz", "FEEDZ   ", "Impedance of air-dielectric parallel-wire and coaxial lines", &body};
}

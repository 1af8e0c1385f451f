// feedz: the characteristic impedance of air-dielectric parallel-wire and
// coaxial lines, or the dimension that gives a wanted impedance. One endless
// loop of menu passes; the program has no exit of its own.
#include "console/core/menu.h"
#include "console/session/console.h"
#include "feedz/line_calc.h"

namespace {

using console::chosen_entry;
using console::clear_screen;
using console::input_values;
using console::line_label;
using console::no_line_label;
using console::print_line;
using console::print_using;
using console::PrintSep;
using console::Real32;
using console::Text;
using console::wait_key;

Real32 menu_choice;
Real32 first_answer;
Real32 second_answer;
Real32 result;

// ---- Shared steps -----------------------------------------------------------

void ask(const Text& prompt, Real32& answer) {
  input_values(prompt, true, {&answer});
}

void show_result(const Text& pattern) {
  print_using(pattern, result, PrintSep::newline);
}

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

void parallel_impedance_screen() {
  print_line();
  print_line("Parallel lines and unknown Z:");
  print_line();
  ask("Enter spacing in inches: ", first_answer);
  print_line();
  ask("Enter diameter of conductor in inches: ", second_answer);
  result = feedz::parallel_impedance(first_answer, second_answer);
  print_line();
  print_line("Z= ");
  show_result("     ###.##");
  print_line();
  print_line("ENTER for menu");
}

void parallel_diameter_screen() {
  print_line();
  print_line("Parallel lines and unknown conductor diameter: ");
  print_line();
  ask("Enter desired Z (in ohms): ", first_answer);
  print_line();
  ask("Enter spacing of conductors: ", second_answer);
  result = feedz::parallel_diameter(first_answer, second_answer);
  print_line("Conductor diameter is: ");
  show_result("                   ###.##");
  print_line("ENTER for menu");
}

void parallel_spacing_screen() {
  print_line();
  print_line("Parallel lines and unknown conductor spacing: ");
  print_line();
  ask("Enter desired Z (in ohms): ", first_answer);
  print_line();
  ask("Enter diameter of conductors: ", second_answer);
  result = feedz::parallel_spacing(first_answer, second_answer);
  print_line("Conductor spacing is: ");
  show_result("                      ###.##");
  print_line();
  print_line("ENTER for menu");
}

void coax_impedance_screen() {
  print_line("Coaxial line and unknown Z: ");
  print_line();
  ask("Enter ID of outer conductor in inches: ", first_answer);
  print_line();
  ask("Enter OD of inner conductor in inches: ", second_answer);
  result = feedz::coax_impedance(first_answer, second_answer);
  print_line();
  print_line("Z= ");
  show_result("###.##");
  print_line();
  print_line("Enter for menu");
}

void coax_inner_diameter_screen() {
  print_line("   Coaxial line and unknown center conductor (OD).");
  print_line();
  ask("Enter desired Z (in ohms): ", first_answer);
  print_line();
  ask("Enter ID of outer conductor in inches: ", second_answer);
  result = feedz::coax_inner_diameter(first_answer, second_answer);
  print_line();
  print_line("INNER conductor outside diameter is:");
  show_result("                                 ###.##");
  print_line();
  print_line();
  print_line("Enter for menu");
}

void coax_outer_diameter_screen() {
  print_line();
  print_line("Coaxial line and unknown outer conductor");
  print_line();
  ask("Enter desired Z (in ohms): ", first_answer);
  print_line();
  ask("Enter OD of inner conductor in inches: ", second_answer);
  result = feedz::coax_outer_diameter(first_answer, second_answer);
  print_line();
  print_line("OUTER conductor inside diameter is:");
  show_result("                                       ###.##");
  print_line();
  print_line();
  print_line("Enter for menu");
}

// ---- The program ------------------------------------------------------------

// The screens in menu order, each with its menu number and the label of the
// key wait that ends it. They are laid out one after the other, so a failure
// inside a screen reports the key-wait label of the screen before it (none
// for the first).
struct Operation {
  Real32 answer;
  void (*screen)();
  int key_wait_label;
};

constexpr Operation kOperations[] = {
    {1, &parallel_impedance_screen, 400},  {2, &parallel_diameter_screen, 410},
    {3, &parallel_spacing_screen, 430},    {4, &coax_impedance_screen, 450},
    {5, &coax_inner_diameter_screen, 500}, {6, &coax_outer_diameter_screen, 550},
};

// A number the menu does not list runs the first operation, after a blank line.
const Operation& chosen_operation() {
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
  operation.screen();
  line_label(operation.key_wait_label);
  wait_key();
}

void menu_pass() {
  no_line_label();
  clear_screen();
  show_menu();
  ask("    ENTER NUMBER:  ", menu_choice);
  run_operation(chosen_operation());
}

void body() {
  for (;;) menu_pass();
}

constexpr console::Program kProgram{
    "feedz", "FEEDZ   ", "Impedance of air-dielectric parallel-wire and coaxial lines", &body};

}  // namespace

int main(int argc, char** argv) {
  return console::run(kProgram, argc, argv);
}

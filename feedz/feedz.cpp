// feedz: the characteristic impedance of air-dielectric parallel-wire and
// coaxial lines, or the dimension that gives a wanted impedance. One endless
// loop of menu passes; the program has no exit of its own.
#include "console/core/menu.h"
#include "console/session/console.h"
#include "feedz/line_calc.h"

namespace {

using console::ask;
using console::chosen_entry;
using console::clear_screen;
using console::line_label;
using console::no_line_label;
using console::print_line;
using console::print_using;
using console::PrintSep;
using console::Real32;
using console::Text;
using console::wait_key;

// ---- Shared steps -----------------------------------------------------------

void show_result(const Text& pattern, Real32 result) {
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
  Real32 spacing = 0;
  ask("Enter spacing in inches: ", true, &spacing);
  print_line();
  Real32 diameter = 0;
  ask("Enter diameter of conductor in inches: ", true, &diameter);
  const Real32 impedance = feedz::parallel_impedance(spacing, diameter);
  print_line();
  print_line("Z= ");
  show_result("     ###.##", impedance);
  print_line();
  print_line("ENTER for menu");
}

void parallel_diameter_screen() {
  print_line();
  print_line("Parallel lines and unknown conductor diameter: ");
  print_line();
  Real32 impedance = 0;
  ask("Enter desired Z (in ohms): ", true, &impedance);
  print_line();
  Real32 spacing = 0;
  ask("Enter spacing of conductors: ", true, &spacing);
  const Real32 diameter = feedz::parallel_diameter(impedance, spacing);
  print_line("Conductor diameter is: ");
  show_result("                   ###.##", diameter);
  print_line("ENTER for menu");
}

void parallel_spacing_screen() {
  print_line();
  print_line("Parallel lines and unknown conductor spacing: ");
  print_line();
  Real32 impedance = 0;
  ask("Enter desired Z (in ohms): ", true, &impedance);
  print_line();
  Real32 diameter = 0;
  ask("Enter diameter of conductors: ", true, &diameter);
  const Real32 spacing = feedz::parallel_spacing(impedance, diameter);
  print_line("Conductor spacing is: ");
  show_result("                      ###.##", spacing);
  print_line();
  print_line("ENTER for menu");
}

void coax_impedance_screen() {
  print_line("Coaxial line and unknown Z: ");
  print_line();
  Real32 outer_id = 0;
  ask("Enter ID of outer conductor in inches: ", true, &outer_id);
  print_line();
  Real32 inner_od = 0;
  ask("Enter OD of inner conductor in inches: ", true, &inner_od);
  const Real32 impedance = feedz::coax_impedance(outer_id, inner_od);
  print_line();
  print_line("Z= ");
  show_result("###.##", impedance);
  print_line();
  print_line("Enter for menu");
}

void coax_inner_diameter_screen() {
  print_line("   Coaxial line and unknown center conductor (OD).");
  print_line();
  Real32 impedance = 0;
  ask("Enter desired Z (in ohms): ", true, &impedance);
  print_line();
  Real32 outer_id = 0;
  ask("Enter ID of outer conductor in inches: ", true, &outer_id);
  const Real32 inner_od = feedz::coax_inner_diameter(impedance, outer_id);
  print_line();
  print_line("INNER conductor outside diameter is:");
  show_result("                                 ###.##", inner_od);
  print_line();
  print_line();
  print_line("Enter for menu");
}

void coax_outer_diameter_screen() {
  print_line();
  print_line("Coaxial line and unknown outer conductor");
  print_line();
  Real32 impedance = 0;
  ask("Enter desired Z (in ohms): ", true, &impedance);
  print_line();
  Real32 inner_od = 0;
  ask("Enter OD of inner conductor in inches: ", true, &inner_od);
  const Real32 outer_id = feedz::coax_outer_diameter(impedance, inner_od);
  print_line();
  print_line("OUTER conductor inside diameter is:");
  show_result("                                       ###.##", outer_id);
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
  operation.screen();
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

constexpr console::Program kProgram{
    "feedz", "FEEDZ   ", "Impedance of air-dielectric parallel-wire and coaxial lines", &body};

}  // namespace

int main(int argc, char** argv) {
  return console::run(kProgram, argc, argv);
}

// Checked arithmetic for every calculation: expressions are evaluated in
// double and rounded once to the target's type when stored; a value that the
// target cannot hold ends the program with the error its kind of fault gives.
#pragma once

#include "console/core/types.h"

namespace console {

// Store into a Real32 (nearest, ties to even). A value that rounds to
// infinity, or is not a number, ends with "Overflow"; tiny values underflow
// silently to a subnormal or zero.
Real32 store_real32(double value);

// Store into a Real64: infinity or not-a-number ends with "Overflow".
Real64 store_real64(double value);

// a / b: a non-zero number over zero is "Division by zero", zero over zero
// "Overflow".
double divide(double a, double b);

// Natural logarithm; zero or a negative argument is "Illegal function call".
double natural_log(double x);

// e to the power x; a result beyond double range is "Overflow".
double exponential(double x);

// The whole part of a value: its floor.
double whole_part(double x);

// Round half to even to a 32-bit signed integer; "Overflow" outside its range.
std::int32_t round_to_int32(double value);

}  // namespace console

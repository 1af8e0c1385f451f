#include "feedz/line_calc.h"

#include "console/core/arith.h"

namespace feedz {

namespace {

using console::store_real32;

// The program's Real32 constants, held as double (their values are exact in
// both) so that every step is evaluated in double and rounded only when stored.
constexpr double kLogBase = 10;
// The parallel-wire formulas measure the spacing against the conductor's
// radius: 2S / d is S / r, and the spacing solve halves a diameter.
constexpr double kDiameterPerRadius = 2;
constexpr double kParallelFactor = 276;
constexpr double kCoaxFactor = 138;

// Both logarithms are taken inside the caller's step, so nothing is rounded
// until that step stores its value. The logarithm of zero or a negative
// number ends the program with "Illegal function call".
double common_log(double x) {
  return console::natural_log(x) / console::natural_log(kLogBase);
}

// A value beyond Real32 ends the program with "Overflow" when it is stored.
double antilog(double exponent) {
  return console::exponential(console::natural_log(kLogBase) * exponent);
}

}  // namespace

Real32 parallel_impedance(Real32 spacing, Real32 diameter) {
  const Real32 a = store_real32(common_log(kDiameterPerRadius * spacing));
  const Real32 b = store_real32(common_log(diameter));
  return store_real32((double{a} - b) * kParallelFactor);
}

Real32 parallel_diameter(Real32 impedance, Real32 spacing) {
  const Real32 a = store_real32(common_log(spacing * kDiameterPerRadius));
  const Real32 e = store_real32(a - impedance / kParallelFactor);
  return store_real32(antilog(e));
}

Real32 parallel_spacing(Real32 impedance, Real32 diameter) {
  const Real32 b = store_real32(common_log(diameter));
  const Real32 e = store_real32(impedance / kParallelFactor + b);
  const Real32 twice_spacing = store_real32(antilog(e));
  return store_real32(twice_spacing / kDiameterPerRadius);
}

Real32 coax_impedance(Real32 outer_id, Real32 inner_od) {
  const Real32 a = store_real32(common_log(outer_id));
  const Real32 b = store_real32(common_log(inner_od));
  return store_real32((double{a} - b) * kCoaxFactor);
}

Real32 coax_inner_diameter(Real32 impedance, Real32 outer_id) {
  const Real32 a = store_real32(common_log(outer_id));
  const Real32 e = store_real32(a - impedance / kCoaxFactor);
  return store_real32(antilog(e));
}

Real32 coax_outer_diameter(Real32 impedance, Real32 inner_od) {
  const Real32 b = store_real32(common_log(inner_od));
  const Real32 e = store_real32(impedance / kCoaxFactor + b);
  return store_real32(antilog(e));
}

}  // namespace feedz

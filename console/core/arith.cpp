/*
 * Arguments or results that cannot be used are turned into run errors at the point of calculation
 * or storing. A quotient too large for double is not caught in divide but when the result is
 * stored.
 */
#include "console/core/arith.h"

#include <cmath>
#include <limits>

#include "console/core/run_error.h"

namespace console {

Real32 store_real32(double value) {
  const float stored = static_cast<float>(value);  // IEEE round to nearest even
  if (!std::isfinite(stored)) raise_run_error(err::overflow);
  return stored;
}

Real64 store_real64(double value) {
  if (!std::isfinite(value)) raise_run_error(err::overflow);
  return value;
}

double divide(double a, double b) {
  if (b == 0) raise_run_error(a == 0 || std::isnan(a) ? err::overflow : err::division_by_zero);
  return a / b;
}

double natural_log(double x) {
  // Negated so that not-a-number, which fails every comparison, is refused too.
  if (!(x > 0)) raise_run_error(err::illegal_function_call);
  return std::log(x);
}

double exponential(double x) {
  const double result = std::exp(x);
  if (!std::isfinite(result)) raise_run_error(err::overflow);
  return result;
}

double whole_part(double x) {
  return std::floor(x);
}

std::int32_t round_to_int32(double value) {
  const double rounded = std::nearbyint(value);  // default mode: ties to even
  // Tested after rounding: 2147483647.5 rounds to 2147483648 and overflows. The cast below is
  // undefined outside this range.
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
        rounded <= std::numeric_limits<std::int32_t>::max()))
    raise_run_error(err::overflow);
  return static_cast<std::int32_t>(rounded);
}

}  // namespace console

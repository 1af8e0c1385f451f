/*
 * Checks render_number in two ways: against tables of values with the exact text expected, and
 * against a second calculation made here. For the latter, exact_decimal turns the bits of a double
 * into its full decimal expansion through BigDecimal, round_digits_half_up cuts that to 16 digits
 * and for Real32 on to 7, and reference_text lays out the result. compare_with_reference feeds
 * both sides random bit patterns and values close to rounding boundaries from a seeded generator.
 * The powers of 2 and 5 sit in static tables that the comparisons in one process share.
 */
#include "console/core/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/core/run_error.h"

namespace console {
namespace {

struct Case {
  Value value;
  const char* text;
};

void expect_texts(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // All rows fail on the same EXPECT_EQ line, so the trace tells which row it was.
    SCOPED_TRACE(std::string("expected [") + c.text + "]");
    EXPECT_EQ(render_number(c.value), c.text);
  }
}

TEST(NumberText, TheWorkedExamples) {
  // 0.1 + 0.2 is slightly above .3, but its 16 digits are 3000000000000000 and trailing zeros are
  // dropped. 12345678 rounds to seven digits yet still has eight places before the point, hence
  // the E form.
  expect_texts({
      {Real32(0), " 0"},
      {Real64(0), " 0"},
      {Real32(-5), "-5"},
      {Real32(0.5), " .5"},
      {Real32(3.14159265), " 3.141593"},
      {Real32(2.0 / 3.0), " .6666667"},
      {Real32(9999999), " 9999999"},
      {Real32(12345678), " 1.234568E+07"},
      {Real32(10000000), " 1E+07"},
      {Real32(0.0001), " .0001"},
      {Real32(0.0000001), " .0000001"},
      {Real32(0.00000015), " 1.5E-07"},
      {Real32(0.01234567), " 1.234567E-02"},
      {Real32(100.0 / 3.0), " 33.33333"},
      {Real64(86400), " 86400"},
      {Real64(1.0 / 3.0), " .3333333333333333"},
      {Real64(0.1 + 0.2), " .3"},
      {Real64(1e16), " 1D+16"},
      {Real64(12345678901234567.0), " 1.234567890123457D+16"},
      {Real64(-1e-100), "-1D-100"},
  });
}

TEST(NumberText, SignPositionAndZeros) {
  expect_texts({
      {Real32(0.1), " .1"},
      {Real32(-0.0f), " 0"},
      {Real64(-0.0), " 0"},
      {Real32(-0.25), "-.25"},
      {Real64(-86400), "-86400"},
      {Real32(-32768), "-32768"},
      {Real32(32767), " 32767"},
      {Real32(-1), "-1"},
  });
}

// Fixed point exactly when at most P digits precede the point and the last
// digit lies at most P places after it.
TEST(NumberText, FixedOrScientificAtTheEdges) {
  // .0123456789012345 ends at the 16th place and stays fixed; one more digit ends at the 17th and
  // forces the D form, although 16 digits would be enough to write it.
  expect_texts({
      {Real32(1234567), " 1234567"},
      {Real32(12345670), " 1.234567E+07"},
      {Real32(.1234567), " .1234567"},
      {Real32(.0123456), " .0123456"},
      {Real32(.00000012), " 1.2E-07"},
      {Real32(1.5e-8), " 1.5E-08"},
      {Real64(1234567890123456.0), " 1234567890123456"},
      {Real64(9999999999999998.0), " 9999999999999998"},
      {Real64(1e15), " 1000000000000000"},
      {Real64(1e-16), " .0000000000000001"},
      {Real64(1e-17), " 1D-17"},
      {Real64(0.0123456789012345), " .0123456789012345"},
      {Real64(0.01234567890123456), " 1.234567890123456D-02"},
      {Real64(-2.5e-5), "-.000025"},
  });
}

TEST(NumberText, ExponentDigits) {
  // The exponent is padded to two digits and takes a third only when it needs one.
  expect_texts({
      {Real32(1e-10), " 1E-10"},
      {Real32(3e38), " 3E+38"},
      {std::numeric_limits<Real32>::max(), " 3.402823E+38"},
      {std::numeric_limits<Real32>::denorm_min(), " 1.401298E-45"},
      {Real64(1e99), " 1D+99"},
      {Real64(1e100), " 1D+100"},
      {Real64(-1.5e-99), "-1.5D-99"},
      {std::numeric_limits<Real64>::max(), " 1.797693134862316D+308"},
      {std::numeric_limits<Real64>::min(), " 2.225073858507201D-308"},
      {std::numeric_limits<Real64>::denorm_min(), " 4.940656458412465D-324"},
  });
}

// Ties on the exact binary value round up, where round-half-even would not.
TEST(NumberText, HalfUpOnExactTies) {
  // Half-even would leave 1234567890123456.5 at ...456 and turn 123456789012345.25 into ...345.2,
  // so these rows tell the two rules apart.
  expect_texts({
      {Real64(1234567890123456.5), " 1234567890123457"},
      {Real64(-1234567890123456.5), "-1234567890123457"},
      {Real64(1234567890123457.5), " 1234567890123458"},
      {Real64(123456789012345.25), " 123456789012345.3"},
      {Real64(10000000000000.125), " 10000000000000.13"},
      {Real32(1234568.5f), " 1234569"},
      {Real32(-1234568.5f), "-1234569"},
      {Real32(1234566.5f), " 1234567"},
  });
  // Every k + 0.5 with 16 digits before the point is a tie at the 17th digit.
  std::mt19937_64 random(7);
  // The lower end is the smallest 16-digit integer. Below 2^52 doubles are at most 0.5 apart, so k
  // + 0.5 is held exactly and is a true tie.
  std::uniform_int_distribution<std::int64_t> whole(1000000000000000, (std::int64_t{1} << 52) - 1);
  for (int i = 0; i < 10000; ++i) {
    const std::int64_t k = whole(random);
    ASSERT_EQ(render_number(Real64(k) + 0.5), " " + std::to_string(k + 1)) << k;
  }
}

// Rounding carries leftwards, out of the top too ("1" one place higher), and
// the choice of form is made on the rounded digits.
TEST(NumberText, CarryOutOfTheTop) {
  // For 1e-6f the seven nines carry into a single 1 at the sixth place, which fits fixed point;
  // judged on the unrounded digits it would be scientific.
  expect_texts({
      {Real32(1234567.9f), " 1234568"},  // held as 1234567.875
      {Real32(1e-6f), " .000001"},       // held as 9.99999997e-7
      {Real32(1e-9f), " 1E-09"},         // held as 9.99999972e-10
      {Real32(-0.01f), "-.01"},          // held as -9.99999978e-3
      {Real64(1e-7), " .0000001"},       // held as 9.9999999999999995474e-8
      {Real64(1e24), " 1D+24"},          // held as 9.9999999999999998322e23
      {Real64(-1e-305), "-1D-305"},      // held as 9.9999999999999999628e-306
  });
}

// The digits of a number are read from its own print only, whatever a longer
// print left in the buffer before it.
TEST(NumberText, ShortExponentAfterALongPrint) {
  render_number(Real64(1234567890123456.5));  // a tie: needs every digit
  EXPECT_EQ(render_number(Real64(-1.5e-99)), "-1.5D-99");
}

TEST(NumberText, TextIsATypeMismatch) {
  try {
    // The type decides, not the content: a Text is refused even when it spells a number.
    render_number(Value(Text("12")));
    FAIL() << "no error";
  } catch (const ProgramEnding& ending) {
    EXPECT_EQ(ending.kind, ProgramEnding::Kind::error);
    EXPECT_EQ(ending.error_number, err::type_mismatch);
  }
}

TEST(NumberText, ValuesThatAreNotNumbersStaySafe) {
  expect_texts({
      {std::numeric_limits<Real64>::infinity(), " Inf"},
      {-std::numeric_limits<Real32>::infinity(), "-Inf"},
      {std::numeric_limits<Real64>::quiet_NaN(), " NaN"},
  });
}

// ---- An independent reference ---------------------------------------------------
// The exact decimal expansion of the binary value by schoolbook big-number
// arithmetic, then the rounding and the layout done on digit strings.

class BigDecimal {
 public:
  // Limbs are stored least significant first. Zero yields no limbs at all, which times() uses as
  // an empty start and digits() can't print.
  explicit BigDecimal(std::uint64_t value) {
    for (; value > 0; value /= base) limbs_.push_back(static_cast<std::uint32_t>(value % base));
  }
  BigDecimal times(std::uint32_t factor) const { return times(BigDecimal(factor)); }
  BigDecimal times(const BigDecimal& other) const {
    BigDecimal product(0);
    product.limbs_.assign(limbs_.size() + other.limbs_.size(), 0);
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < other.limbs_.size(); ++j) {
        // Can't overflow: with each term at its largest, (10^9 - 1)^2 + 2 * (10^9 - 1) = 10^18 -
        // 1, which fits in 64 bits and keeps the carry below the base.
        const std::uint64_t sum =
            product.limbs_[i + j] + std::uint64_t{limbs_[i]} * other.limbs_[j] + carry;
        product.limbs_[i + j] = static_cast<std::uint32_t>(sum % base);
        carry = sum / base;
      }
      // Plain assignment is enough, because no earlier row has reached this limb yet.
      product.limbs_[i + other.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    while (!product.limbs_.empty() && product.limbs_.back() == 0) product.limbs_.pop_back();
    return product;
  }
  // Needs a non-zero number. The top limb is printed without padding, which relies on times()
  // having dropped zero limbs at the top; each lower one must fill nine places, so limbs {5, 1}
  // give 1000000005.
  std::string digits() const {
    std::string text = std::to_string(limbs_.back());
    for (auto limb = limbs_.rbegin() + 1; limb != limbs_.rend(); ++limb) {
      char nine[9];
      std::uint32_t rest = *limb;
      for (int i = 8; i >= 0; --i, rest /= 10) nine[i] = static_cast<char>('0' + rest % 10);
      text.append(nine, 9);
    }
    return text;
  }

 private:
  static constexpr std::uint64_t base = 1000000000;
  std::vector<std::uint32_t> limbs_;
};

// factor^0 to factor^count, built once per factor.
const BigDecimal& power_of(std::uint32_t factor, int exponent) {
  // The tables live as long as the process and only grow, so later calls reuse the powers already
  // built. A factor other than 2 uses the table of fives, so callers may pass just 2 or 5.
  static std::vector<BigDecimal> twos, fives;
  std::vector<BigDecimal>& powers = factor == 2 ? twos : fives;
  if (powers.empty()) powers.emplace_back(1);
  while (static_cast<int>(powers.size()) <= exponent) powers.push_back(powers.back().times(factor));
  // The reference points into a vector that a later call may reallocate; use it at once, as
  // exact_decimal does.
  return powers[exponent];
}

// value = 0.<digits> x 10^point
struct Decimal {
  std::string digits;
  // May be zero or negative: 12.5 is "125" with point 2, 0.05 is "5" with point -1.
  int point;
};

// Takes a finite magnitude above zero. A set sign bit would end up in the exponent, and zero has
// no digits to print.
Decimal exact_decimal(double magnitude) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  // Subnormals have no implicit leading bit and share this fixed exponent.
  int two_power = -1074;
  if (biased > 0) {
    mantissa |= std::uint64_t{1} << 52;
    // Removes the bias of 1023 and the 52 fraction bits: 1.0 has biased 1023, giving 2^52 x 2^-52.
    two_power = biased - 1075;
  }
  const BigDecimal number(mantissa);
  if (two_power >= 0) {
    const std::string digits = number.times(power_of(2, two_power)).digits();
    return {digits, static_cast<int>(digits.size())};
  }
  // m x 2^-j = m x 5^j / 10^j
  const std::string digits = number.times(power_of(5, -two_power)).digits();
  // For 0.5 the mantissa is 2^52 and two_power -53; 2^52 x 5^53 is a 5 with 52 zeros, 53 digits in
  // all, so the point is 0.
  return {digits, static_cast<int>(digits.size()) + two_power};
}

void round_digits_half_up(Decimal& number, std::size_t keep) {
  if (number.digits.size() <= keep) return;
  // The digits are exact, so the first one dropped settles the rounding, ties included.
  const bool up = number.digits[keep] >= '5';
  number.digits.resize(keep);
  if (!up) return;
  std::size_t i = keep;
  while (i > 0 && number.digits[i - 1] == '9') number.digits[--i] = '0';
  // All kept digits were nines: "9996" cut to 3 becomes "000", then "100" with the point one
  // higher, so the length stays at keep.
  if (i == 0) {
    number.digits.insert(number.digits.begin(), '1');
    number.digits.pop_back();
    ++number.point;
  } else {
    ++number.digits[i - 1];
  }
}

std::string reference_text(double value, int precision, char letter) {
  if (value == 0) return " 0";
  Decimal number = exact_decimal(std::fabs(value));
  round_digits_half_up(number, 16);
  // Rounding twice can differ from rounding once, and the reference has to follow the same two
  // steps. 12345674999999995 becomes 1234567500000000 at 16 digits and then 1234568; straight to 7
  // it would be 1234567.
  if (precision == 7) round_digits_half_up(number, 7);
  number.digits.erase(number.digits.find_last_not_of('0') + 1);
  const int n = static_cast<int>(number.digits.size());
  std::string text = value < 0 ? "-" : " ";
  const int digits_before_point = number.point;
  // Negative when zeros must be filled in before the point: 1e15 is "1" with point 16, so -15.
  const int places_after_point = n - number.point;
  if (digits_before_point <= precision && places_after_point <= precision) {
    std::string whole, fraction;
    for (int i = 0; i < number.point; ++i) whole += i < n ? number.digits[i] : '0';
    // Negative indexes are the zeros right after the point: .0001 is "1" with point -3, giving
    // three zeros and the 1.
    for (int i = number.point; i < n; ++i) fraction += i >= 0 ? number.digits[i] : '0';
    text += whole;
    if (!fraction.empty()) text += "." + fraction;
  } else {
    text += number.digits.substr(0, 1);
    if (n > 1) text += "." + number.digits.substr(1);
    char exponent[16];
    // The mantissa has one digit before its point, so the exponent is point - 1: 12345678 has
    // point 8 and prints +07.
    std::snprintf(exponent, sizeof exponent, "%c%c%02d", letter, number.point > 0 ? '+' : '-',
                  std::abs(number.point - 1));
    text += exponent;
  }
  return text;
}

unsigned long long power_of_ten(int exponent) {
  unsigned long long power = 1;
  while (exponent-- > 0) power *= 10;
  return power;
}

template <typename Number>
double from_bits(std::uint64_t bits) {
  // A Real32 takes the low 32 bits of the random word. Widening it to double is exact for finite
  // values, so the cast back in the caller restores it.
  if constexpr (sizeof(Number) == 4)
    return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
  else
    return std::bit_cast<double>(bits);
}

struct Compared {
  // Both fields count values actually compared; infinities and NaNs are left out.
  long bit_patterns = 0;
  long near_boundaries = 0;
};

// Compares the product with the reference on random bit patterns of Number
// and on values next to its rounding boundaries and to powers of ten.
template <typename Number>
Compared compare_with_reference(int rounds, std::uint64_t seed) {
  constexpr bool single = sizeof(Number) == 4;
  constexpr int precision = single ? 7 : 16;
  constexpr char letter = single ? 'E' : 'D';
  std::mt19937_64 random(seed);
  // The ends reach just past the range of the type, so zeros and infinities turn up too; check
  // skips the infinities.
  std::uniform_int_distribution<int> decade(single ? -46 : -325, single ? 38 : 308);
  Compared compared;
  auto check = [&](Number value, long& count) {
    if (!std::isfinite(value)) return;
    ++count;
    // A failed ASSERT leaves just this lambda, which is why the loop below tests HasFatalFailure
    // to stop.
    ASSERT_EQ(render_number(value), reference_text(value, precision, letter))
        << std::hexfloat << value;
  };
  auto check_with_neighbours = [&](Number value) {
    check(value, compared.near_boundaries);
    check(std::nextafter(value, Number(0)), compared.near_boundaries);
    // Doubling points away from zero for either sign, and still does when it overflows to
    // infinity.
    check(std::nextafter(value, value * 2), compared.near_boundaries);
  };
  char decimal[64];
  for (int i = 0; i < rounds && !::testing::Test::HasFatalFailure(); ++i) {
    // Any bit pattern: every exponent, subnormals included.
    for (int j = 0; j < 3; ++j) check(Number(from_bits<Number>(random())), compared.bit_patterns);
    // A decimal half-way between two P-digit or two 16-digit numbers.
    const int digits = (i % 2 == 0) ? precision : 16;
    // Draws an integer of exactly that many digits; the 5 appended below makes it a half-way case.
    // Real32 needs the 16-digit cases as well, because it is rounded there first.
    std::uniform_int_distribution<unsigned long long> leading(power_of_ten(digits - 1),
                                                              power_of_ten(digits) - 1);
    std::snprintf(decimal, sizeof decimal, "%c.%llu5e%d", (i % 4 < 2) ? '+' : '-', leading(random),
                  decade(random));
    std::swap(decimal[1], decimal[2]);  // "+.12345" becomes "+1.2345"
    // strtof rounds the decimal to float in one step; going through double could round twice and
    // miss the nearest float.
    check_with_neighbours(single ? Number(std::strtof(decimal, nullptr))
                                 : Number(std::strtod(decimal, nullptr)));
    // A power of ten.
    check_with_neighbours(Number(std::pow(10.0L, decade(random))));
  }
  return compared;
}

void report(const char* type, const Compared& compared) {
  ::testing::Test::RecordProperty("bit_patterns", std::to_string(compared.bit_patterns));
  ::testing::Test::RecordProperty("near_boundaries", std::to_string(compared.near_boundaries));
  std::printf("%s compared: %ld random bit patterns, %ld values near boundaries\n", type,
              compared.bit_patterns, compared.near_boundaries);
}

// The rounds run in shards, each a test of its own with the next seed, so that they run side
// by side and none takes long.
constexpr int reference_rounds = 170000;
// Each shard runs 170000 / 4 = 42500 rounds. The division drops any remainder.
constexpr int reference_shards = 4;

// The parameter is the shard number, added to the base seed so that shards draw different values.
class NumberTextReference : public ::testing::TestWithParam<int> {};

TEST_P(NumberTextReference, Real64AgreesWithExactExpansion) {
  report("Real64", compare_with_reference<Real64>(reference_rounds / reference_shards,
                                                  20240601 + GetParam()));
}

TEST_P(NumberTextReference, Real32AgreesWithExactExpansion) {
  report("Real32", compare_with_reference<Real32>(reference_rounds / reference_shards,
                                                  19700101 + GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Shards, NumberTextReference, ::testing::Range(0, reference_shards));

}  // namespace
}  // namespace console

// The browser build's stand-ins for what its C++ library lacks (web/compat): the floating-point
// to_chars writes what a complete library writes (the cases below are GCC's), every value reads
// back to its own bits, and from_chars keeps the standard's rules. Built with em++ and run under
// node by scripts/web_test.sh.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <system_error>

namespace {

// Checks floating-point to_chars and from_chars without a test framework. main runs a table of
// exact texts, then random round trips, then a table of parsing rules. Each check goes through
// Expect, which updates the two counters here and prints only failures. The run continues after a
// failure, and the exit code tells the calling script whether there was one.
int failures = 0;
int checks = 0;

void Expect(bool ok, const std::string& what) {
  ++checks;
  if (!ok) {
    ++failures;
    std::printf("FAIL %s\n", what.c_str());
  }
}

// Passes an optional format and precision on to to_chars; with neither, the plain shortest
// overload is called. to_chars writes no terminating NUL, so the string is cut at result.ptr.
// "<error>" equals no expected text, so a failed conversion shows up as a mismatch.
template <class T, class... Format>
std::string Chars(T value, Format... format) {
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : "<error>";
}

// The text must be consumed to its end and give the same bits. Comparing with == would not do,
// since -0.0 == 0.0 would hide a lost sign.
template <class T>
bool ReadsBack(T value) {
  const std::string text = Chars(value);
  T back{};
  auto result = std::from_chars(text.data(), text.data() + text.size(), back);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
         std::bit_cast<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(back) ==
             std::bit_cast<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(value);
}

void ToChars() {
  // The plain overload picks the shorter of fixed and scientific notation: 0.0001 takes 6
  // characters as fixed and 5 as "1e-04", while 100 is shorter as fixed. The exponent has at least
  // two digits.
  const struct { double value; const char* text; } plain[] = {
      {0.1, "0.1"}, {1e20, "1e+20"}, {123456, "123456"}, {1.5e-7, "1.5e-07"}, {0.0001, "1e-04"}, {100, "100"},
      {1e-5, "1e-05"}, {-0.0, "-0"}, {0.3, "0.3"}, {2.0 / 3, "0.6666666666666666"}, {1e23, "1e+23"},
      {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e+308"}, {1e15, "1e+15"}, {0.5, "0.5"},
      {42.25, "42.25"}, {std::numeric_limits<double>::infinity(), "inf"}, {-std::numeric_limits<double>::infinity(), "-inf"}};
  for (auto c : plain) Expect(Chars(c.value) == c.text, "to_chars(" + std::string(c.text) + ") wrote " + Chars(c.value));
  // The shortest digits depend on the type: 0.1f needs only "0.1" to be told from its float
  // neighbours, though widened to double it would need many more.
  const struct { float value; const char* text; } floats[] = {
      {0.1f, "0.1"}, {3.4028235e38f, "3.4028235e+38"}, {1e-45f, "1e-45"}, {16777216.f, "16777216"}, {0.3f, "0.3"}, {1e10f, "1e+10"}};
  for (auto c : floats) Expect(Chars(c.value) == c.text, "to_chars(float " + std::string(c.text) + ") wrote " + Chars(c.value));
  // General notation follows %g: scientific when the exponent is below -4 or not below the
  // precision, which counts as 6 when none is given. 1234567 has exponent 6, so it is scientific
  // by default and fixed with 7 digits. 1000000.5 lies exactly between two 7-digit values and
  // rounds to the even one, 1000000.
  const struct { double value; const char* shortest; const char* seven; } general[] = {
      {0.1, "0.1", "0.1"}, {1e20, "1e+20", "1e+20"}, {123456, "123456", "123456"}, {1234567, "1.234567e+06", "1234567"},
      {1e-5, "1e-05", "1e-05"}, {0.000123456789, "0.000123456789", "0.0001234568"}, {1000000.5, "1.0000005e+06", "1000000"}};
  for (auto c : general) {
    Expect(Chars(c.value, std::chars_format::general) == c.shortest, std::string("general ") + c.shortest);
    Expect(Chars(c.value, std::chars_format::general, 7) == c.seven, std::string("general, 7 digits ") + c.seven);
  }
  Expect(Chars(1.5, std::chars_format::fixed, 3) == "1.500", "fixed, 3 digits");
  Expect(Chars(1.5, std::chars_format::scientific) == "1.5e+00", "scientific");
  // "0.125" needs 5 characters, so 3 must give an error and not a shortened number.
  char small[3];
  Expect(std::to_chars(small, small + sizeof small, 0.125).ec == std::errc::value_too_large, "a buffer too small");
}

void RoundTrips() {
  // The standard fixes this generator's output for a given seed, so a failure repeats on every run
  // and platform.
  std::mt19937_64 random(7);
  int doubles = 0, floats = 0;
  for (int i = 0; i < 200000; ++i) {
    // Random bit patterns reach all exponents, subnormals included, which a uniform range of
    // values would hardly do.
    const double d = std::bit_cast<double>(random());
    if (std::isfinite(d) && ReadsBack(d)) ++doubles;
    const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
    if (std::isfinite(f) && ReadsBack(f)) ++floats;
    // Infinities and NaNs skip the round trip and count as passed, so the totals still reach
    // 200000 and any shortfall is the number of values that failed.
    if (!std::isfinite(d)) ++doubles;
    if (!std::isfinite(f)) ++floats;
  }
  Expect(doubles == 200000, "every double reads back (" + std::to_string(200000 - doubles) + " did not)");
  Expect(floats == 200000, "every float reads back (" + std::to_string(200000 - floats) + " did not)");
}

void FromChars() {
  // `used` is how many characters are consumed and `value` what the variable holds afterwards.
  // "1e" stops after 1 because an exponent needs digits, "0x10" reads only the 0 because no prefix
  // is accepted, and hex "1p4" is 1 * 2^4 = 16.
  const struct { const char* text; std::chars_format format; std::errc ec; size_t used; double value; } cases[] = {
      {"1.25", std::chars_format::general, std::errc(), 4, 1.25},
      {"-2e3x", std::chars_format::general, std::errc(), 4, -2000},
      {"2e3", std::chars_format::fixed, std::errc(), 1, 2},
      {"2", std::chars_format::scientific, std::errc::invalid_argument, 0, 0},
      {"1e", std::chars_format::general, std::errc(), 1, 1},
      {"+1", std::chars_format::general, std::errc::invalid_argument, 0, 0},
      {" 1", std::chars_format::general, std::errc::invalid_argument, 0, 0},
      {"0x10", std::chars_format::general, std::errc(), 1, 0},
      {"1p4", std::chars_format::hex, std::errc(), 3, 16},
      {".5", std::chars_format::general, std::errc(), 2, 0.5},
      {".", std::chars_format::general, std::errc::invalid_argument, 0, 0},
      {"INFINITY", std::chars_format::general, std::errc(), 8, std::numeric_limits<double>::infinity()},
      {"-inf", std::chars_format::general, std::errc(), 4, -std::numeric_limits<double>::infinity()},
      {"1e999", std::chars_format::general, std::errc::result_out_of_range, 5, 0},
  };
  for (auto c : cases) {
    // Starts at 0 because from_chars leaves the variable alone on an error, which is why the
    // failing rows, "1e999" among them, expect 0.
    double value = 0;
    auto result = std::from_chars(c.text, c.text + std::strlen(c.text), value, c.format);
    Expect(result.ec == c.ec && static_cast<size_t>(result.ptr - c.text) == c.used && value == c.value,
           std::string("from_chars(\"") + c.text + "\")");
  }
  // Kept out of the table because NaN never equals itself, so the table's == would fail.
  double nan = 0;
  const char* text = "nan(123)";
  auto result = std::from_chars(text, text + 8, nan);
  Expect(result.ptr == text + 8 && std::isnan(nan), "from_chars(\"nan(123)\")");
  float f = 0;
  // Past the midpoint between the largest float and 2^128, so it cannot round down to a finite
  // float. A double holds it easily, so parsing as double and narrowing needs its own range check.
  text = "3.4028236e38";
  Expect(std::from_chars(text, text + 12, f).ec == std::errc::result_out_of_range, "a float too large");
}

}  // namespace

int main() {
  ToChars();
  RoundTrips();
  FromChars();
  std::printf("%d passed, %d failed\n", checks - failures, failures);
  return failures == 0 ? 0 : 1;
}

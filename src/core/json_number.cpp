#include "core/json_number.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tolp_internal {

namespace {

// Up to 2^53 every whole number is a double of its own, so its digits say
// exactly which double it is; beyond, neighbours are 2 or more apart and
// the shortest round-trip text decides.
constexpr double kLargestExactWhole = 9007199254740992.0;

}  // namespace

size_t write_json_number(double value, char* out) {
  if (!std::isfinite(value)) {
    std::memcpy(out, "null", 4);
    return 4;
  }
  char* const end = out + kJsonNumberMaxLength;
  // Counts held as doubles are written in full, never as 3e+05.
  if (value == std::trunc(value) && std::fabs(value) <= kLargestExactWhole)
    return static_cast<size_t>(std::to_chars(out, end, static_cast<long long>(value)).ptr - out);
  return static_cast<size_t>(std::to_chars(out, end, value).ptr - out);
}

std::string json_number(double value) {
  char text[kJsonNumberMaxLength];
  return std::string(text, write_json_number(value, text));
}

}  // namespace tolp_internal

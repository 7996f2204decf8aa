// JSON text of a number, the one rule every JSON file of tolp follows, in R
// and in the program alike, so that both write the same bytes.
#ifndef TOLP_CORE_JSON_NUMBER_H
#define TOLP_CORE_JSON_NUMBER_H

#include <cstddef>
#include <string>

namespace tolp_internal {

// Room for the longest text json_number writes ("-2.2250738585072014e-308").
constexpr size_t kJsonNumberMaxLength = 32;

// Writes `value` into `out` (at least kJsonNumberMaxLength bytes, not
// terminated) and returns the length: whole numbers up to 2^53 as
// integers ("300000", "0" for -0 too), other numbers as the shortest text
// that reads back as the same double ("0.1", "1e-07"), NaN and infinities
// as "null". The text does not depend on the locale.
size_t write_json_number(double value, char* out);

std::string json_number(double value);

}  // namespace tolp_internal

#endif

// The JSON formatters that R's json_text() and the program's JSON writer
// share: numbers as the shortest text that reads back, whole numbers as
// integers; strings escaped into valid JSON.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/json_number.h"
#include "core/json_string.h"

using tolp_internal::json_number;
using tolp_internal::json_string;

namespace {

struct NumberCase {
  double value;
  const char* text;
};

TEST(JsonNumber, WritesTheShortestTextAndWholeNumbersAsIntegers) {
  const double two53 = 9007199254740992.0;
  const NumberCase cases[] = {
      {0, "0"},
      {-0.0, "0"},  // whole, so an integer; reads back equal to -0
      {1, "1"},
      {-42, "-42"},
      {300000, "300000"},  // a count, never 3e+05
      {123456789012, "123456789012"},
      {two53, "9007199254740992"},
      {-two53, "-9007199254740992"},
      {two53 + 2, "9007199254740994"},
      {std::ldexp(1.0, 60), "1152921504606846976"},
      {1e300, "1e+300"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {2.0 / 3, "0.6666666666666666"},
      {-2.5, "-2.5"},
      {1e-7, "1e-07"},
      {49.946333333333335, "49.946333333333335"},
      {0.1 + 0.2, "0.30000000000000004"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
      {-std::numeric_limits<double>::min(), "-2.2250738585072014e-308"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(json_number(c.value), c.text) << c.text;
}

TEST(JsonNumber, EveryTextReadsBackAsTheSameDouble) {
  // Doubles of every magnitude, including neighbours that need all 17
  // digits and subnormals.
  std::srand(7);
  for (int i = 0; i < 20000; ++i) {
    const double mantissa = static_cast<double>(std::rand()) / RAND_MAX + 0.5;
    const int exponent = std::rand() % 2097 - 1075;  // up to 2^1022, finite
    const double value = (i % 2 ? -1 : 1) * std::ldexp(mantissa, exponent);
    for (const double x : {value, std::nextafter(value, 0.0), std::nextafter(value, 1e308)}) {
      const std::string text = json_number(x);
      ASSERT_EQ(std::strtod(text.c_str(), nullptr), x) << text;
      ASSERT_LE(text.size(), tolp_internal::kJsonNumberMaxLength);
    }
  }
}

TEST(JsonString, EscapesWhatJsonRequiresAndKeepsTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"a/b", "\"a/b\""},
      {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
      {"tab\there\nline\r\b\f", "\"tab\\there\\nline\\r\\b\\f\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      // Not UTF-8: a lone continuation byte, an overlong form, a cut
      // sequence, a surrogate.
      {"a\x80z", "\"a\\ufffdz\""},
      {"\xc0\xaf", "\"\\ufffd\\ufffd\""},
      {"end\xe2\x82", "\"end\\ufffd\\ufffd\""},
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(json_string(text), json) << json;
}

}  // namespace

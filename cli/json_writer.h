// JSON output of the subcommands: a writer that streams one value, placing
// the commas and the two-space indentation itself. Strings are escaped so
// that any bytes give valid JSON; numbers are written the same whatever
// the locale, in the shortest form that reads back as the same double, and
// a number that is not finite becomes null.
#ifndef TOLP_CLI_JSON_WRITER_H
#define TOLP_CLI_JSON_WRITER_H

#include <charconv>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tolp_cli {

// `text` as a JSON string literal, quotes included. Quotes and backslashes
// are escaped, control characters become \u00XX, and bytes that are not
// UTF-8 become U+FFFD, so the result is valid JSON whatever `text` holds.
std::string json_string(std::string_view text);

// The shortest text that reads back as `value` (whole numbers below 2^53
// as integers), or "null" for NaN and infinities.
std::string json_number(double value);

class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  // A container opened with `one_line` keeps itself and everything inside
  // it on one line (rows of a table, say).
  JsonWriter& begin_object(bool one_line = false);
  JsonWriter& end_object();
  JsonWriter& begin_array(bool one_line = false);
  JsonWriter& end_array();

  // The name of the next member; only inside an object.
  JsonWriter& key(std::string_view name);

  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
  JsonWriter& value(bool flag);
  JsonWriter& value(double number);
  JsonWriter& value(const std::optional<double>& number);
  template <typename Integer,
            std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>, int> = 0>
  JsonWriter& value(Integer number) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, number).ptr;
    return raw(std::string_view(text, static_cast<size_t>(end - text)));
  }
  JsonWriter& null() { return raw("null"); }
  // An array of strings on one line.
  JsonWriter& strings(const std::vector<std::string>& texts);

  // Ends the document with a newline and flushes; throws when a container
  // is still open or nothing was written.
  void finish();

 private:
  struct Level {
    bool object;
    bool one_line;
    bool empty = true;
  };
  JsonWriter& raw(std::string_view text);
  JsonWriter& open(char bracket, bool object, bool one_line);
  JsonWriter& close(char bracket, bool object);
  // Separator and indentation before a new element of the current level.
  void start_element();
  void new_line(size_t depth);

  std::ostream& out_;
  std::vector<Level> levels_;
  bool after_key_ = false;
  bool done_ = false;
};

}  // namespace tolp_cli

#endif

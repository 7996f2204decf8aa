// JSON output of the subcommands: a writer that streams one value, placing
// the commas and the two-space indentation itself, in the layout of R's
// json_text() (R/json.R): members and elements one per line, arrays
// opened with `one_line` (of strings or numbers) on one line. Strings and
// numbers are written by core/json_string.h and core/json_number.h.
#ifndef TOLP_CLI_JSON_WRITER_H
#define TOLP_CLI_JSON_WRITER_H

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/json_number.h"
#include "core/json_string.h"

namespace tolp_cli {

// Strings and numbers are written by the core's formatters, which R's
// json_text() uses too.
using tolp_internal::json_number;
using tolp_internal::json_string;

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
  // As the double R holds for it, so both write the same text even past 2^53.
  JsonWriter& value(Integer number) { return value(static_cast<double>(number)); }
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

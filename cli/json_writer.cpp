/*
 * Streams one JSON value straight to the output, keeping a stack with one level per open
 * container. Scalars and opening brackets both go through raw(), which decides whether a value may
 * stand there and places its separator. Inside an object each value needs a key() call first.
 * Calls out of order throw std::logic_error, but text already written stays in the stream.
 * finish() comes last, once all containers are closed.
 */
#include "json_writer.h"

#include <stdexcept>

namespace tolp_cli {

JsonWriter& JsonWriter::begin_object(bool one_line) { return open('{', true, one_line); }
JsonWriter& JsonWriter::end_object() { return close('}', true); }
JsonWriter& JsonWriter::begin_array(bool one_line) { return open('[', false, one_line); }
JsonWriter& JsonWriter::end_array() { return close(']', false); }

JsonWriter& JsonWriter::key(std::string_view name) {
  if (levels_.empty() || !levels_.back().object || after_key_)
    throw std::logic_error("JSON member name outside an object");
  // The comma and indentation go before the name, so raw() adds none before the value that
  // follows.
  start_element();
  out_ << json_string(name) << ": ";
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) { return raw(json_string(text)); }
JsonWriter& JsonWriter::value(bool flag) { return raw(flag ? "true" : "false"); }
JsonWriter& JsonWriter::value(double number) { return raw(json_number(number)); }
JsonWriter& JsonWriter::value(const std::optional<double>& number) {
  return number ? value(*number) : null();
}

JsonWriter& JsonWriter::strings(const std::vector<std::string>& texts) {
  begin_array(true);
  for (const std::string& text : texts) value(text);
  return end_array();
}

void JsonWriter::finish() {
  if (!levels_.empty() || !done_) throw std::logic_error("JSON document left unfinished");
  out_ << '\n';
  out_.flush();
}

JsonWriter& JsonWriter::raw(std::string_view text) {
  if (after_key_) {
    after_key_ = false;
  } else if (!levels_.empty() && levels_.back().object) {
    throw std::logic_error("JSON member without a name");
  } else if (levels_.empty() && done_) {
    throw std::logic_error("JSON document holds one value");
  } else if (!levels_.empty()) {
    start_element();
  }
  out_ << text;
  // At the top level a scalar completes the document, so a second value is refused.
  if (levels_.empty()) done_ = true;
  return *this;
}

JsonWriter& JsonWriter::open(char bracket, bool object, bool one_line) {
  raw(std::string_view(&bracket, 1));
  // raw() took the bracket for a complete top-level value; the document is done only when close()
  // empties the stack.
  done_ = false;
  const bool inside_one_line = !levels_.empty() && levels_.back().one_line;
  // Inherited by nested containers, which could otherwise break the line of their parent.
  levels_.push_back({object, one_line || inside_one_line});
  return *this;
}

JsonWriter& JsonWriter::close(char bracket, bool object) {
  if (levels_.empty() || levels_.back().object != object || after_key_)
    throw std::logic_error("JSON container closed out of turn");
  const Level level = levels_.back();
  levels_.pop_back();
  // Runs after the pop, so the bracket lines up with the line that opened the container. An empty
  // container stays "{}" or "[]".
  if (!level.empty && !level.one_line) new_line(levels_.size());
  out_ << bracket;
  if (levels_.empty()) done_ = true;
  return *this;
}

void JsonWriter::start_element() {
  Level& level = levels_.back();
  if (!level.empty) out_ << (level.one_line ? ", " : ",");
  if (!level.one_line) new_line(levels_.size());
  level.empty = false;
}

void JsonWriter::new_line(size_t depth) {
  out_ << '\n';
  for (size_t i = 0; i < depth; ++i) out_ << "  ";
}

}  // namespace tolp_cli

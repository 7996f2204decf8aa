#include "json_writer.h"

#include <cmath>
#include <stdexcept>

namespace tolp_cli {

namespace {

// Length of the UTF-8 sequence that starts at text[i], or 0 when the bytes
// there are not one (overlong forms, surrogates and values past U+10FFFF
// included).
size_t utf8_sequence_length(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return length;
}

}  // namespace

std::string json_string(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  quoted.reserve(text.size() + 2);
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      quoted += "\\u00";
      quoted += kHex[c >> 4];
      quoted += kHex[c & 0xF];
    } else if (c < 0x80) {
      quoted += static_cast<char>(c);
    } else if (const size_t length = utf8_sequence_length(text, i)) {
      quoted.append(text.substr(i, length));
      i += length;
      continue;
    } else {
      quoted += "\\ufffd";
    }
    ++i;
  }
  quoted += '"';
  return quoted;
}

std::string json_number(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  // Whole numbers (counts held as doubles) in full, not as 3e+05; below
  // 2^53 every one of them is exact.
  if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
    const auto end = std::to_chars(text, text + sizeof text, static_cast<long long>(value)).ptr;
    return std::string(text, end);
  }
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

JsonWriter& JsonWriter::begin_object(bool one_line) { return open('{', true, one_line); }
JsonWriter& JsonWriter::end_object() { return close('}', true); }
JsonWriter& JsonWriter::begin_array(bool one_line) { return open('[', false, one_line); }
JsonWriter& JsonWriter::end_array() { return close(']', false); }

JsonWriter& JsonWriter::key(std::string_view name) {
  if (levels_.empty() || !levels_.back().object || after_key_)
    throw std::logic_error("JSON member name outside an object");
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
  if (levels_.empty()) done_ = true;
  return *this;
}

JsonWriter& JsonWriter::open(char bracket, bool object, bool one_line) {
  raw(std::string_view(&bracket, 1));
  done_ = false;
  const bool inside_one_line = !levels_.empty() && levels_.back().one_line;
  levels_.push_back({object, one_line || inside_one_line});
  return *this;
}

JsonWriter& JsonWriter::close(char bracket, bool object) {
  if (levels_.empty() || levels_.back().object != object || after_key_)
    throw std::logic_error("JSON container closed out of turn");
  const Level level = levels_.back();
  levels_.pop_back();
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

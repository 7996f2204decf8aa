// JSON text of a string, shared by R and the program like json_number.
#ifndef TOLP_CORE_JSON_STRING_H
#define TOLP_CORE_JSON_STRING_H

#include <string>
#include <string_view>

namespace tolp_internal {

// `text` as a JSON string literal, quotes included. Quotes and backslashes
// are escaped, control characters become \b \f \n \r \t or \u00XX, bytes
// that are not UTF-8 become \ufffd, and everything else (`/`, DEL, UTF-8
// letters) stays as it is, so the result is valid JSON whatever `text`
// holds and readable where it can be.
std::string json_string(std::string_view text);

}  // namespace tolp_internal

#endif

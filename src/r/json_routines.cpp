// .Call glue of R's json_text() (R/json.R): the scalars of a vector as
// JSON texts, written by the same formatters as the program's JSON.
#include "core/json_number.h"
#include "core/json_string.h"

#include <Rcpp.h>

#include "r/guard.h"
#include "r/routines.h"

using tolp_internal::call_guarded;

extern "C" {

// `x`: a double, integer, logical or character vector. NA of any type is
// "null", as are NaN and infinities.
SEXP _tolp_rcpp_json_scalars(SEXP x) {
  return call_guarded([&]() -> SEXP {
    const R_xlen_t n = Rf_xlength(x);
    Rcpp::CharacterVector texts(n);
    char number[tolp_internal::kJsonNumberMaxLength];
    const auto put_number = [&](R_xlen_t i, double value) {
      texts[i] = Rf_mkCharLenCE(number, static_cast<int>(tolp_internal::write_json_number(value, number)),
                                CE_UTF8);
    };
    switch (TYPEOF(x)) {
      case REALSXP:
        for (R_xlen_t i = 0; i < n; ++i) put_number(i, REAL(x)[i]);
        break;
      case INTSXP:
        for (R_xlen_t i = 0; i < n; ++i) {
          if (INTEGER(x)[i] == NA_INTEGER) texts[i] = "null";
          else put_number(i, INTEGER(x)[i]);
        }
        break;
      case LGLSXP:
        for (R_xlen_t i = 0; i < n; ++i)
          texts[i] = LOGICAL(x)[i] == NA_LOGICAL ? "null" : LOGICAL(x)[i] ? "true" : "false";
        break;
      case STRSXP:
        for (R_xlen_t i = 0; i < n; ++i) {
          const SEXP text = STRING_ELT(x, i);
          if (text == NA_STRING) {
            texts[i] = "null";
            continue;
          }
          // Latin-1 is translated; any other string is taken as the UTF-8
          // bytes it nearly always holds (paths and names in a C locale
          // too), as the program takes its arguments, and bytes that are
          // not UTF-8 become U+FFFD.
          const char* bytes = Rf_getCharCE(text) == CE_LATIN1 ? Rf_translateCharUTF8(text)
                                                              : CHAR(text);
          const std::string quoted = tolp_internal::json_string(bytes);
          texts[i] = Rf_mkCharLenCE(quoted.data(), static_cast<int>(quoted.size()), CE_UTF8);
        }
        break;
      default:
        throw tolp_internal::ArgumentError("JSON scalars must be numbers, logicals or strings");
    }
    return texts;
  });
}

}  // extern "C"

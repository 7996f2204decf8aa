/*
 * Converts between a QualityEncoding, its name and its integer code; both lookups walk kEncodings,
 * and the one by name compares against quality_encoding_name, so the two directions cannot drift
 * apart.
 */
#include "core/quality_encoding.h"

#include "core/errors.h"

namespace tolp_internal {

namespace {

// An encoding missing here would be refused by both lookups, even with a name and a code of its
// own.
constexpr QualityEncoding kEncodings[] = {QualityEncoding::automatic, QualityEncoding::phred33,
                                          QualityEncoding::phred64};

}  // namespace

const char* quality_encoding_name(QualityEncoding encoding) {
  switch (encoding) {
    case QualityEncoding::phred33:
      return "phred33";
    case QualityEncoding::phred64:
      return "phred64";
    case QualityEncoding::automatic:
      break;
  }
  return "auto";
}

QualityEncoding quality_encoding_named(const std::string& name) {
  // The match is exact: PHRED33 or an empty name ends in the throw.
  for (const QualityEncoding encoding : kEncodings)
    if (name == quality_encoding_name(encoding)) return encoding;
  throw ArgumentError("quality_encoding must be auto, phred33 or phred64, not " + name);
}

QualityEncoding quality_encoding_of_code(int code) {
  for (const QualityEncoding encoding : kEncodings)
    if (code == static_cast<int>(encoding)) return encoding;
  throw ArgumentError("quality_encoding must be 0 (auto), 33 (phred33) or 64 (phred64)");
}

}  // namespace tolp_internal

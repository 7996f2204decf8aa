// How the quality characters of a FASTQ text input are read: found from
// its first records, or given. Reads hold Phred+33 whatever the input's
// encoding; a Phred+64 input is converted as it is read.
#ifndef TOLP_CORE_QUALITY_ENCODING_H
#define TOLP_CORE_QUALITY_ENCODING_H

#include <string>

namespace tolp_internal {

// The values are the codes the option store keeps (0 for "find out").
enum class QualityEncoding : int { automatic = 0, phred33 = 33, phred64 = 64 };

// "auto", "phred33" or "phred64": the names the program and R take.
const char* quality_encoding_name(QualityEncoding encoding);
// The encoding of a name above; an ArgumentError for any other text.
QualityEncoding quality_encoding_named(const std::string& name);
// The encoding of a store code; an ArgumentError for any other number.
QualityEncoding quality_encoding_of_code(int code);

}  // namespace tolp_internal

#endif

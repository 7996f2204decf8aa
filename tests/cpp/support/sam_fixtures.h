// SAM, BAM and CRAM fixtures written by htslib itself from SAM text, so
// the reader is tested against the library every other tool uses.
#ifndef TOLP_TESTS_SAM_FIXTURES_H
#define TOLP_TESTS_SAM_FIXTURES_H

#include <string>

namespace tolp_test {

// Writes `sam_text` (header lines, then records) to `path` in htslib's
// `mode` ("w" SAM, "wb" BAM, "wc" CRAM). `reference` is the FASTA an
// aligned CRAM is encoded against ("" for none).
void write_alignment_file(const std::string& path, const std::string& sam_text,
                          const char* mode, const std::string& reference = "");

// The SAM header of unaligned reads.
inline const char* kUnalignedHeader = "@HD\tVN:1.6\tSO:unknown\n";

// One unaligned SAM record line: flag 4, no position, optional tags
// (each "TT:Z:value", tab-joined).
std::string unaligned_record(const std::string& name, const std::string& sequence,
                             const std::string& quality, int flag = 4,
                             const std::string& tags = "");

}  // namespace tolp_test

#endif

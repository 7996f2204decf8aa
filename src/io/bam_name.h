// How a read's header line becomes the name and tags of a BAM record.
// The name up to the first space or tab is the QNAME. Comment tokens (split
// on tabs and spaces) of the form BC:Z:v, QT:Z:v, RX:Z:v or QX:Z:v become
// those tags (the first of each). A reader renders a record's tags back as
// "TT:Z:v" in the order BC, QT, RX, QX, joined by tabs, after a tab; when
// that would not give back the header byte for byte, the record also
// carries the whole comment as a CO tag, which the reader puts back after
// a space. So FASTQ -> BAM -> FASTQ keeps every header, and comments in
// tag form stay plain tags for other tools.
#ifndef TOLP_IO_BAM_NAME_H
#define TOLP_IO_BAM_NAME_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "io/alignment_comment.h"

namespace tolp_internal {

// The longest QNAME a BAM record holds.
constexpr size_t kMaxQnameLength = 254;

struct BamNameParts {
  std::string_view qname;
  // The value of each tag of kCommentTags, when the comment has it.
  std::array<std::string_view, 4> tags;
  std::array<bool, 4> has_tag{};
  // Empty when the comment renders back from the tags alone.
  bool needs_comment = false;
  std::string_view comment;  // everything after the separator
};

// Views into `name`, which must outlive the result.
BamNameParts bam_name_parts(std::string_view name);

}  // namespace tolp_internal

#endif

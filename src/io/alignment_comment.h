// How a SAM, BAM or CRAM record's tags become the comment of its read's
// name, the one rule that reading and writing these formats share:
//  - a CO tag (free text) is the comment, after a space, as a FASTQ
//    header's comment follows its name;
//  - otherwise the tags among BC, QT, RX, QX that are present, in that
//    order, each as "TT:Z:value", after a tab and joined by tabs (what
//    `samtools fastq -T BC,QT,RX,QX` prints);
//  - no such tag: the name alone.
#ifndef TOLP_IO_ALIGNMENT_COMMENT_H
#define TOLP_IO_ALIGNMENT_COMMENT_H

#include <array>
#include <string>

namespace tolp_internal {

// The tags carried into the comment, in the order the comment lists them.
inline constexpr std::array<const char*, 4> kCommentTags = {"BC", "QT", "RX", "QX"};
inline constexpr const char* kFreeTextTag = "CO";
inline constexpr char kFreeTextSeparator = ' ';
inline constexpr char kTagSeparator = '\t';

// Appends the comment to `name` (the record's QNAME). `free_text` is the
// CO value, `tag_values[i]` the value of kCommentTags[i]; nullptr for a
// tag the record lacks.
void append_record_comment(std::string& name, const char* free_text,
                           const std::array<const char*, kCommentTags.size()>& tag_values);

}  // namespace tolp_internal

#endif

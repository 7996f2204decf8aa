/*
 * Appends to the name in place, so a string reused for another record must first be reset to the
 * bare QNAME.
 */
#include "io/alignment_comment.h"

namespace tolp_internal {

void append_record_comment(std::string& name, const char* free_text,
                           const std::array<const char*, kCommentTags.size()>& tag_values) {
  // An empty CO value still counts as present: only the separator is added.
  if (free_text != nullptr) {
    name += kFreeTextSeparator;
    name += free_text;
    return;
  }
  for (size_t i = 0; i < kCommentTags.size(); ++i) {
    if (tag_values[i] == nullptr) continue;
    name += kTagSeparator;
    name += kCommentTags[i];
    name += ":Z:";
    name += tag_values[i];
  }
}

}  // namespace tolp_internal

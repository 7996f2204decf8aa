#include "io/bam_name.h"

namespace tolp_internal {

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t'; }

// The index in kCommentTags of a token "TT:Z:value", or -1.
int tag_index(std::string_view token) {
  if (token.size() < 5 || token[2] != ':' || token[3] != 'Z' || token[4] != ':') return -1;
  for (size_t k = 0; k < kCommentTags.size(); ++k)
    if (token[0] == kCommentTags[k][0] && token[1] == kCommentTags[k][1])
      return static_cast<int>(k);
  return -1;
}

}  // namespace

BamNameParts bam_name_parts(std::string_view name) {
  BamNameParts parts;
  size_t end = 0;
  while (end < name.size() && !is_separator(name[end])) ++end;
  parts.qname = name.substr(0, end);
  if (end == name.size()) return parts;
  parts.comment = name.substr(end + 1);
  // The tags alone give the comment back only when every token is a tag,
  // each once, in rendering order, joined by single tabs after a tab.
  bool renders_back = name[end] == kTagSeparator && !parts.comment.empty();
  int last = -1;
  size_t at = 0;
  const std::string_view comment = parts.comment;
  while (at <= comment.size()) {
    size_t stop = at;
    while (stop < comment.size() && !is_separator(comment[stop])) ++stop;
    const std::string_view token = comment.substr(at, stop - at);
    const int k = tag_index(token);
    if (k < 0 || parts.has_tag[k]) {
      renders_back = false;
    } else {
      parts.has_tag[k] = true;
      parts.tags[k] = token.substr(5);
      if (k < last) renders_back = false;
      last = k;
    }
    if (stop < comment.size() && comment[stop] != kTagSeparator) renders_back = false;
    at = stop + 1;
  }
  parts.needs_comment = !renders_back;
  return parts;
}

}  // namespace tolp_internal

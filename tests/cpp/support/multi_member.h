// Independent decoders for outputs made of many gzip members or zstd
// frames, and a walk over the members of a BGZF file, so the writers'
// layout is checked byte by byte by code that does not share their paths.
#ifndef TOLP_TESTS_MULTI_MEMBER_H
#define TOLP_TESTS_MULTI_MEMBER_H

#include <cstddef>
#include <string>
#include <vector>

namespace tolp_test {

// Decodes every gzip member of `bytes` with zlib; throws unless the bytes
// are whole members, each with a matching trailer.
std::string gunzip_all(const std::string& bytes);

// Decodes every zstd frame of `bytes`; throws unless they are whole frames.
// `checksummed` tells whether every frame carries a content checksum.
std::string unzstd_all(const std::string& bytes, bool* checksummed = nullptr);

struct BgzfMember {
  size_t offset = 0;        // first byte in the file
  size_t size = 0;          // whole member, header and trailer included
  size_t text_size = 0;     // ISIZE from the trailer
};

// Every member of a gzip file, walked by the sizes in their BC fields;
// throws when a member lacks one.
std::vector<BgzfMember> bgzf_members(const std::string& bytes);

}  // namespace tolp_test

#endif

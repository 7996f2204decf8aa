#include "io/bgzf_batch.h"

#include <new>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace tolp_internal {

BgzfBatch::BgzfBatch()
    : decompressors_([] {
        LibdeflateDecompressor d(libdeflate_alloc_decompressor());
        if (!d) throw std::bad_alloc();
        return d;
      }) {
  members_.reserve(kMaxMembers);
  ends_.reserve(kMaxMembers);
}

void BgzfBatch::collect(ChunkedInput& input) {
  members_.clear();
  ends_.clear();
  size_t at = 0;
  while (members_.size() < kMaxMembers) {
    GzipHeader header = parse_gzip_header(input.data() + at, input.size() - at);
    while (header.status == GzipHeader::kNeedMore && input.read_more())
      header = parse_gzip_header(input.data() + at, input.size() - at);
    if (header.status != GzipHeader::kComplete || header.bgzf_member_size == 0) break;
    const size_t total = header.bgzf_member_size;
    if (total < header.size + kGzipTrailerSize || !input.ensure(at + total)) break;
    const unsigned char* trailer = input.data() + at + total - kGzipTrailerSize;
    Member member;
    member.offset = at + header.size;
    member.deflate_size = total - header.size - kGzipTrailerSize;
    member.crc = load_le32(trailer);
    member.text_size = load_le32(trailer + 4);
    // A larger length is no BGZF member, whatever its header says; it has
    // no slot here, so the streaming decoder gets it.
    if (member.text_size > kBgzfMaxText) break;
    members_.push_back(member);
    at += total;
    ends_.push_back(at);
  }
}

void BgzfBatch::decode(const unsigned char* data) {
  const auto decode_range = [&](const tbb::blocked_range<size_t>& range) {
    libdeflate_decompressor* d = decompressors_.local().get();
    for (size_t i = range.begin(); i != range.end(); ++i) {
      Member& m = members_[i];
      char* out = text_.get() + i * kBgzfMaxText;
      size_t used = 0, produced = 0;
      const libdeflate_result rc = libdeflate_deflate_decompress_ex(
          d, data + m.offset, m.deflate_size, out, m.text_size, &used, &produced);
      m.verified = rc == LIBDEFLATE_SUCCESS && used == m.deflate_size &&
                   produced == m.text_size && libdeflate_crc32(0, out, produced) == m.crc;
    }
  };
  // The reader may be called from a task of the engine's own graph: while
  // waiting here, this thread must not pick up other tasks of that graph,
  // which could come back into this reader or wait on what its caller holds.
  tbb::this_task_arena::isolate([&] {
    tbb::parallel_for(tbb::blocked_range<size_t>(0, members_.size(), 1), decode_range);
  });
}

size_t BgzfBatch::fill(ChunkedInput& input) {
  collect(input);
  if (members_.empty()) return 0;
  if (!text_) text_.reset(new char[kMaxMembers * kBgzfMaxText]);
  decode(input.data());
  size_t ready = 0;
  while (ready < members_.size() && members_[ready].verified) ++ready;
  input.consume(ready == 0 ? 0 : ends_[ready - 1]);
  return ready;
}

}  // namespace tolp_internal

// BGZF members (the blocked gzip of bgzip and htslib) decoded side by side
// on oneTBB's workers. Each member is a complete gzip member of at most
// 64 KiB either way whose header gives its own size, so a batch of them can
// be cut out of the input without decoding anything and handed to
// libdeflate one member per task.
//
// Only members that decode exactly as their framing says (deflate data
// ending right at the trailer, CRC-32 and length matching) count. The
// first member that does not, or that is not a whole BGZF member at all,
// ends the batch and stays unread, so the streaming decoder can take over
// from there and report it exactly as it would without the batches.
#ifndef TOLP_IO_BGZF_BATCH_H
#define TOLP_IO_BGZF_BATCH_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <libdeflate.h>
#include <tbb/enumerable_thread_specific.h>

#include "io/chunked_input.h"
#include "io/gzip_member.h"

namespace tolp_internal {

struct LibdeflateDecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
using LibdeflateDecompressor = std::unique_ptr<libdeflate_decompressor, LibdeflateDecompressorFree>;

class BgzfBatch {
 public:
  // 64 members of up to 64 KiB: a few MiB of text per batch, several
  // members for each of a handful of workers.
  static constexpr size_t kMaxMembers = 64;

  BgzfBatch();

  // Cuts up to kMaxMembers whole BGZF members from the unread input,
  // decodes them and consumes the ones that verified. Returns how many did;
  // fewer than kMaxMembers means the input does not go on as BGZF members
  // that this batch could verify.
  size_t fill(ChunkedInput& input);

  const char* text(size_t i) const { return text_.get() + i * kBgzfMaxText; }
  size_t text_size(size_t i) const { return members_[i].text_size; }

 private:
  struct Member {
    size_t offset = 0;  // of the deflate data, from the first unread byte
    size_t deflate_size = 0;
    uint32_t crc = 0;
    uint32_t text_size = 0;
    bool verified = false;
  };

  // Lists the leading members that are whole BGZF members of the input.
  void collect(ChunkedInput& input);
  void decode(const unsigned char* data);

  std::vector<Member> members_;
  std::vector<size_t> ends_;  // input offset just past each member
  // A slot of kBgzfMaxText bytes per member, allocated with the first batch
  // (the first member of a file opened for batches may not be BGZF).
  std::unique_ptr<char[]> text_;
  tbb::enumerable_thread_specific<LibdeflateDecompressor> decompressors_;
};

}  // namespace tolp_internal

#endif

/*
 * Tells an input's format from its first bytes, decoding up to four bytes of a gzip or Zstandard
 * head where the signature alone does not settle it. content_head_size is asked again with a
 * longer head until its answer no longer exceeds what the caller holds; format_of_head then judges
 * that head. Both decode from the head's first byte on every call, so nothing is kept in between.
 * refuse_unread_compression stands apart and only compares signatures.
 */
#include "io/content_format.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <isa-l/igzip_lib.h>
#include <zstd.h>

#include "container/block_format.h"
#include "core/errors.h"
#include "io/magic_prefix.h"

namespace tolp_internal {

namespace {

constexpr size_t kTolpMagicSize = 4;
// Lengthening one of these signatures past kContentHeadSize stops the build, since a head of that
// size could no longer show it.
static_assert(kContentHeadSize >= kTolpMagicSize && kContentHeadSize >= kZstdSignature.size() &&
              kContentHeadSize >= kGzipSignature.size());
// Decoded bytes enough to tell BAM, SAM and FASTA apart.
constexpr size_t kDecodedStartSize = 4;
// The first read of a compressed head asks for this many bytes, then twice
// as many each time, so a stream sends no more than it must before its
// reads start.
constexpr size_t kFirstCompressedHeadSize = 512;

bool starts_with(const std::string& text, const char* prefix, size_t size) {
  return text.size() >= size && text.compare(0, size, prefix, size) == 0;
}

bool starts_with_tolp_magic(const std::string& head) {
  const auto header = generate_file_header();
  return head.size() >= kTolpMagicSize && std::memcmp(head.data(), header.data(), kTolpMagicSize) == 0;
}

// The first decoded bytes of a compressed head, and whether more of the
// input could give more of them (false once they are all there, or the
// data ended or is damaged: the decoder says so later).
struct DecodedStart {
  std::string text;
  bool more_input_helps = false;
};

DecodedStart gzip_start(const std::string& head) {
  auto state = std::make_unique<inflate_state>();
  isal_inflate_init(state.get());
  state->crc_flag = ISAL_GZIP;
  unsigned char out[kDecodedStartSize];
  state->next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(head.data()));
  state->avail_in = static_cast<uint32_t>(head.size());
  state->next_out = out;
  state->avail_out = sizeof out;
  const int status = isal_inflate(state.get());
  DecodedStart start;
  start.text.assign(reinterpret_cast<const char*>(out), sizeof out - state->avail_out);
  // A member holding less than four bytes of text, such as ">A", ends with ISAL_DECOMP_OK too;
  // without this test it would ask for more input in vain.
  const bool member_ended = state->block_state == ISAL_BLOCK_FINISH;
  start.more_input_helps = (status == ISAL_DECOMP_OK || status == ISAL_END_INPUT) &&
                           !member_ended && start.text.size() < kDecodedStartSize;
  return start;
}

DecodedStart zstd_start(const std::string& head) {
  std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> context(ZSTD_createDCtx(), ZSTD_freeDCtx);
  char out[kDecodedStartSize];
  ZSTD_inBuffer in{head.data(), head.size(), 0};
  ZSTD_outBuffer decoded{out, sizeof out, 0};
  // Without a context the loop is skipped: the text stays empty and no more input is asked for.
  bool more = context != nullptr;
  while (more && decoded.pos < decoded.size && in.pos < in.size) {
    const size_t status = ZSTD_decompressStream(context.get(), &decoded, &in);
    // Zero means the frame is decoded and flushed whole, so a frame after it is not looked at.
    if (ZSTD_isError(status) || status == 0) more = false;
  }
  DecodedStart start;
  start.text.assign(out, decoded.pos);
  start.more_input_helps = more && start.text.size() < kDecodedStartSize;
  return start;
}

}  // namespace

size_t content_head_size(const std::string& head) {
  const bool gzip = starts_with_signature(head, kGzipSignature);
  if (!gzip && !starts_with_signature(head, kZstdSignature))
    return std::max(head.size(), kContentHeadSize);
  // At the cap the head's own size is the answer, which ends the growth even if nothing could be
  // decoded yet.
  if (head.size() >= kMaxContentHeadSize) return head.size();
  const bool more_input_helps =
      gzip ? gzip_start(head).more_input_helps : zstd_start(head).more_input_helps;
  if (!more_input_helps) return head.size();
  // A 4-byte head asks for 512 bytes, then 1024, and so on up to 262144. The answer here is larger
  // than the head, so each round makes progress.
  return std::min(std::max(2 * head.size(), kFirstCompressedHeadSize), kMaxContentHeadSize);
}

PathFormat format_of_head(const std::string& head) {
  if (starts_with_signature(head, kGzipSignature)) {
    const std::string text = gzip_start(head).text;
    if (starts_with(text, "BAM\1", 4)) return PathFormat::bam;
    // The tab is part of the match: a FASTQ name line such as "@HD7" is not taken for SAM.
    if (starts_with(text, "@HD\t", 4)) return PathFormat::sam;
    if (starts_with(text, ">", 1)) return PathFormat::fasta_gzip;
    // Damaged or empty gzip data ends up here as well, as its text matches none of the above.
    return PathFormat::fastq_gzip;
  }
  if (starts_with_signature(head, kZstdSignature))
    return starts_with(zstd_start(head).text, ">", 1) ? PathFormat::fasta_zstd
                                                       : PathFormat::fastq_zstd;
  if (starts_with_tolp_magic(head)) return PathFormat::tolp_file;
  if (starts_with(head, "CRAM", 4)) return PathFormat::cram;
  if (starts_with(head, "@HD\t", 4)) return PathFormat::sam;
  if (starts_with(head, ">", 1)) return PathFormat::fasta;
  return PathFormat::fastq;
}

void refuse_unread_compression(const std::string& head, const std::string& path) {
  const char* name = nullptr;
  // The xz literal is split after \xFD because the hex escape would otherwise take in the 7.
  if (starts_with(head, "BZh", 3) && head.size() > 3 && head[3] >= '1' && head[3] <= '9')
    name = "bzip2";
  else if (starts_with(head, "\xFD" "7zX", 4))
    name = "xz";
  if (name)
    throw FormatError(std::string(name) + " input is not read; decompress it first, or use gzip " +
                          "or Zstandard: " + path,
                      path);
}

}  // namespace tolp_internal

#include "io/bgzf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <libdeflate.h>
#include <tbb/enumerable_thread_specific.h>

#include "core/isolated_for.h"

namespace tolp_internal {

namespace {

// ID1 ID2 CM FLG(FEXTRA) MTIME(4) XFL OS(unknown) XLEN=6, then the BC
// subfield (SI1 SI2 SLEN=2) whose 16-bit value is the member size - 1.
constexpr unsigned char kHeader[] = {0x1f, 0x8b, 8, 4, 0, 0, 0, 0, 0, 0xff, 6, 0, 'B', 'C', 2, 0};
constexpr size_t kHeaderSize = sizeof kHeader + 2;
constexpr size_t kTrailerSize = 8;
constexpr size_t kMaxPayload = kBgzfMaxMemberSize - kHeaderSize - kTrailerSize;
constexpr int kLevels = 13;

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

// A compressor costs hundreds of KiB to set up: each thread keeps one per
// level it has used.
struct Compressors {
  Compressor by_level[kLevels];

  libdeflate_compressor* get(int level) {
    Compressor& slot = by_level[level];
    if (!slot) {
      slot.reset(libdeflate_alloc_compressor(level));
      if (!slot) throw std::runtime_error("libdeflate_alloc_compressor failed");
    }
    return slot.get();
  }
};

Compressors& thread_compressors() {
  static tbb::enumerable_thread_specific<Compressors> compressors;
  return compressors.local();
}

void put_le16(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void put_le32(unsigned char* p, uint32_t v) {
  put_le16(p, v & 0xffff);
  put_le16(p + 2, v >> 16);
}

// Compresses `size` bytes of text into one whole member at `member`
// (room for kBgzfMaxMemberSize bytes) and returns its size.
size_t compress_member(const char* text, size_t size, int level, unsigned char* member) {
  unsigned char* payload = member + kHeaderSize;
  size_t compressed =
      libdeflate_deflate_compress(thread_compressors().get(level), text, size, payload, kMaxPayload);
  // Data that does not shrink enough is stored instead, which always fits.
  if (compressed == 0)
    compressed = libdeflate_deflate_compress(thread_compressors().get(0), text, size, payload,
                                             kMaxPayload);
  if (compressed == 0) throw std::runtime_error("BGZF member does not fit");
  const size_t total = kHeaderSize + compressed + kTrailerSize;
  std::memcpy(member, kHeader, sizeof kHeader);
  put_le16(member + sizeof kHeader, static_cast<uint32_t>(total - 1));
  unsigned char* trailer = payload + compressed;
  put_le32(trailer, libdeflate_crc32(0, text, size));
  put_le32(trailer + 4, static_cast<uint32_t>(size));
  return total;
}

// Scratch space of one thread: a member's text and its compressed bytes.
struct Scratch {
  std::unique_ptr<char[]> text{new char[kBgzfTextPerMember]};
  std::unique_ptr<unsigned char[]> member{new unsigned char[kBgzfMaxMemberSize]};
};

Scratch& thread_scratch() {
  static tbb::enumerable_thread_specific<Scratch> scratch;
  return scratch.local();
}

// `fill(from, length, out)` puts text bytes [from, from + length) at out.
template <typename Fill>
void compress_members(size_t size, Fill&& fill, int level, bool parallel, std::string& out) {
  if (size == 0) return;
  if (level < 0 || level >= kLevels) throw std::runtime_error("invalid gzip compression level");
  const size_t count = (size + kBgzfTextPerMember - 1) / kBgzfTextPerMember;
  std::vector<std::string> members(count);
  auto one = [&](size_t m) {
    Scratch& scratch = thread_scratch();
    const size_t from = m * kBgzfTextPerMember;
    const size_t length = std::min(kBgzfTextPerMember, size - from);
    fill(from, length, scratch.text.get());
    const size_t bytes = compress_member(scratch.text.get(), length, level, scratch.member.get());
    members[m].assign(reinterpret_cast<const char*>(scratch.member.get()), bytes);
  };
  if (parallel && count > 1)
    isolated_parallel_for(count, one);
  else
    for (size_t m = 0; m < count; ++m) one(m);
  size_t total = out.size();
  for (const std::string& member : members) total += member.size();
  out.reserve(total);
  for (const std::string& member : members) out += member;
}

}  // namespace

void bgzf_compress(const char* text, size_t size, int level, bool parallel, std::string& out) {
  compress_members(
      size, [text](size_t from, size_t length, char* dest) { std::memcpy(dest, text + from, length); },
      level, parallel, out);
}

void bgzf_compress(const FastqText& text, int level, bool parallel, std::string& out) {
  compress_members(
      text.size(),
      [&text](size_t from, size_t length, char* dest) { text.copy(from, length, dest); }, level,
      parallel, out);
}

const std::string& bgzf_eof_member() {
  static const std::string eof("\x1f\x8b\x08\x04\x00\x00\x00\x00\x00\xff\x06\x00\x42\x43\x02\x00"
                               "\x1b\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                               28);
  return eof;
}

}  // namespace tolp_internal

#include "io/bgzf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <libdeflate.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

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

// Writes one member for `text` at `slot` (room for kBgzfMaxMemberSize
// bytes) and returns its size.
size_t compress_member(const char* text, size_t size, int level, unsigned char* slot) {
  unsigned char* payload = slot + kHeaderSize;
  size_t compressed =
      libdeflate_deflate_compress(thread_compressors().get(level), text, size, payload, kMaxPayload);
  // Data that does not shrink enough is stored instead, which always fits.
  if (compressed == 0)
    compressed = libdeflate_deflate_compress(thread_compressors().get(0), text, size, payload,
                                             kMaxPayload);
  if (compressed == 0) throw std::runtime_error("BGZF member does not fit");
  const size_t member = kHeaderSize + compressed + kTrailerSize;
  std::memcpy(slot, kHeader, sizeof kHeader);
  put_le16(slot + sizeof kHeader, static_cast<uint32_t>(member - 1));
  unsigned char* trailer = payload + compressed;
  put_le32(trailer, libdeflate_crc32(0, text, size));
  put_le32(trailer + 4, static_cast<uint32_t>(size));
  return member;
}

}  // namespace

void bgzf_compress(const char* text, size_t size, int level, bool parallel, std::string& out) {
  if (size == 0) return;
  if (level < 0 || level >= kLevels) throw std::runtime_error("invalid gzip compression level");
  const size_t members = (size + kBgzfTextPerMember - 1) / kBgzfTextPerMember;
  const size_t start = out.size();
  // Each member is written into a slot of the largest size, then the slots
  // are closed up in order.
  out.resize(start + members * kBgzfMaxMemberSize);
  unsigned char* base = reinterpret_cast<unsigned char*>(&out[start]);
  std::unique_ptr<size_t[]> sizes(new size_t[members]);
  auto one = [&](size_t m) {
    const size_t offset = m * kBgzfTextPerMember;
    const size_t length = std::min(kBgzfTextPerMember, size - offset);
    sizes[m] = compress_member(text + offset, length, level, base + m * kBgzfMaxMemberSize);
  };
  if (parallel && members > 1)
    tbb::parallel_for(size_t(0), members, one);
  else
    for (size_t m = 0; m < members; ++m) one(m);
  size_t end = start;
  for (size_t m = 0; m < members; ++m) {
    if (end != start + m * kBgzfMaxMemberSize)
      std::memmove(&out[end], base + m * kBgzfMaxMemberSize, sizes[m]);
    end += sizes[m];
  }
  out.resize(end);
}

const std::string& bgzf_eof_member() {
  static const std::string eof("\x1f\x8b\x08\x04\x00\x00\x00\x00\x00\xff\x06\x00\x42\x43\x02\x00"
                               "\x1b\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                               28);
  return eof;
}

}  // namespace tolp_internal

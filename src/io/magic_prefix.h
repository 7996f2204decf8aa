// Confirms that a compressed input begins with its format's signature
// before a decoder is opened on it, so a missing, empty or mislabelled file
// gets a message that names the format instead of a decoder's complaint.
#ifndef TOLP_IO_MAGIC_PREFIX_H
#define TOLP_IO_MAGIC_PREFIX_H

#include <array>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "io/file_descriptor.h"

namespace tolp_internal {

// The gzip member magic bytes.
inline constexpr std::array<unsigned char, 2> kGzipSignature = {0x1F, 0x8B};
// The Zstandard frame magic number 0xFD2FB528, stored little-endian.
inline constexpr std::array<unsigned char, 4> kZstdSignature = {0x28, 0xB5, 0x2F, 0xFD};

// Whether `head` (the first bytes of a file) begins with `signature`.
template <size_t N>
bool starts_with_signature(const std::string& head, const std::array<unsigned char, N>& signature) {
  return head.size() >= N && std::memcmp(head.data(), signature.data(), N) == 0;
}

// Throws "Failed to open KIND file: PATH: REASON" (OpenError), "File too
// short to be valid KIND: PATH" (TruncatedInputError) or "File does not
// appear to be valid KIND: PATH" (FormatError).
template <size_t N>
void ensure_magic_prefix(const std::string& path, const std::array<unsigned char, N>& signature,
                         const char* kind) {
  FileDescriptor file =
      open_for_reading_or_throw(path, std::string("Failed to open ") + kind + " file: " + path);
  unsigned char head[N];
  size_t got = 0;
  while (got < N) {
    const long n = read_some(file.get(), reinterpret_cast<char*>(head) + got, N - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < N)
    throw TruncatedInputError(std::string("File too short to be valid ") + kind + ": " + path, path);
  if (std::memcmp(head, signature.data(), N) != 0)
    throw FormatError(std::string("File does not appear to be valid ") + kind + ": " + path, path);
}

}  // namespace tolp_internal

#endif

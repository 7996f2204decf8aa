// Confirms that a compressed input begins with its format's signature
// before a decoder starts on it, so a missing, empty or mislabelled file
// gets a message that names the format instead of a decoder's complaint.
// The file is opened once: the bytes checked are the decoder's first.
#ifndef TOLP_IO_MAGIC_PREFIX_H
#define TOLP_IO_MAGIC_PREFIX_H

#include <array>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "io/peeked_file.h"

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

// Throws "File too short to be valid KIND: PATH" (TruncatedInputError) or
// "File does not appear to be valid KIND: PATH" (FormatError) unless
// `head`, the first bytes of the file at `path`, begins with `signature`.
template <size_t N>
void check_magic_prefix(const std::string& head, const std::string& path,
                        const std::array<unsigned char, N>& signature, const char* kind) {
  if (head.size() < N)
    throw TruncatedInputError(std::string("File too short to be valid ") + kind + ": " + path, path);
  if (!starts_with_signature(head, signature))
    throw FormatError(std::string("File does not appear to be valid ") + kind + ": " + path, path);
}

// Opens `path` once and checks its signature: throws "Failed to open KIND
// file: PATH: REASON" (OpenError) or what check_magic_prefix throws. The
// decoder goes on from the returned file, starting with its head.
template <size_t N>
PeekedFile open_with_magic_prefix(const std::string& path,
                                  const std::array<unsigned char, N>& signature, const char* kind) {
  PeekedFile peeked = peek_file(path, N, std::string("Failed to open ") + kind + " file: " + path);
  check_magic_prefix(peeked.head, path, signature, kind);
  return peeked;
}

}  // namespace tolp_internal

#endif

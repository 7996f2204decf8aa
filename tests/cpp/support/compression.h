// Independent gzip and Zstandard codecs for fixtures: zlib's raw deflate
// and libzstd's one-shot calls, so the stream classes are checked against
// code that does not share their paths.
#ifndef TOLP_TESTS_COMPRESSION_H
#define TOLP_TESTS_COMPRESSION_H

#include <cstddef>
#include <string>

namespace tolp_test {

// zlib's deflate of `text` with the given window bits (negative: raw,
// plus 16: gzip wrapper), finished with `flush`.
std::string zlib_deflate(const std::string& text, int level, int window_bits, int flush);
// One complete gzip member holding `text`.
std::string gzip_member(const std::string& text, int level = 6);
// One complete Zstandard frame holding `text`.
std::string zstd_frame(const std::string& text, int level = 3);

// Decodes the first gzip member of `bytes`, stopping quietly where the data
// end. `complete` tells whether the member ended exactly at the last byte;
// `used` gets the member's size when it ended (else 0).
std::string gunzip_member(const std::string& bytes, bool* complete = nullptr,
                          size_t* used = nullptr);
// Decodes one whole Zstandard frame; `single_frame` tells whether the frame
// spans exactly all of `bytes`.
std::string unzstd_frame(const std::string& bytes, bool* single_frame = nullptr);

}  // namespace tolp_test

#endif

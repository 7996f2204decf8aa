// Independent gzip and Zstandard codecs for fixtures: zlib's raw deflate
// and libzstd's one-shot calls, so the stream classes are checked against
// code that does not share their paths.
#ifndef TOLP_TESTS_COMPRESSION_H
#define TOLP_TESTS_COMPRESSION_H

#include <string>

namespace tolp_test {

// One complete gzip member holding `text`.
std::string gzip_member(const std::string& text, int level = 6);
// One complete Zstandard frame holding `text`.
std::string zstd_frame(const std::string& text, int level = 3);

// Decodes the first gzip member of `bytes`, stopping quietly where the data
// end. `complete` tells whether the member ended exactly at the last byte.
std::string gunzip_member(const std::string& bytes, bool* complete = nullptr);
// Decodes one whole Zstandard frame; `single_frame` tells whether the frame
// spans exactly all of `bytes`.
std::string unzstd_frame(const std::string& bytes, bool* single_frame = nullptr);

}  // namespace tolp_test

#endif

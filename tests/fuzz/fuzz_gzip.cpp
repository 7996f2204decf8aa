// Fuzz target for GzipReader. The input is written to a scratch file (the
// reader opens paths) and read twice: streaming, and with BGZF members
// decoded in parallel batches. Both must give the same text or the same
// failure, a failure must repeat on the next read, and what the reader
// accepts must be what zlib decodes from the same members.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <tbb/task_arena.h>
#include <unistd.h>
#include <zlib.h>

#include "io/gzip_reader.h"

namespace {

struct Outcome {
  std::string text;
  std::string error;
};

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_gzip: %s\n", what);
  std::abort();
}

// One scratch file per process, removed at exit.
struct ScratchFile {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("fuzz_gzip_" + std::to_string(getpid()) + ".gz"))
                         .string();
  ~ScratchFile() { std::remove(path.c_str()); }
  void write(const uint8_t* data, size_t size) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    require(f != nullptr, "cannot create the scratch file");
    require(size == 0 || std::fwrite(data, 1, size, f) == size, "cannot write the scratch file");
    require(std::fclose(f) == 0, "cannot close the scratch file");
  }
};

Outcome decode(const std::string& path, bool parallel) {
  Outcome outcome;
  try {
    tolp_internal::GzipReader reader(path, parallel);
    char piece[4093];
    size_t got;
    try {
      while ((got = reader.read(piece, sizeof piece)) > 0) outcome.text.append(piece, got);
      require(reader.read(piece, sizeof piece) == 0, "text after the end");
    } catch (const std::runtime_error& e) {
      outcome.error = e.what();
      bool repeated = false;
      try {
        reader.read(piece, sizeof piece);
      } catch (const std::runtime_error& again) {
        repeated = outcome.error == again.what();
      }
      require(repeated, "a failure does not repeat");
    }
  } catch (const std::runtime_error& e) {
    outcome.error = e.what();
  }
  return outcome;
}

// zlib's reading of the same rules: members back to back, each complete,
// then nothing but zero bytes. False when zlib finds the input damaged.
bool zlib_decode(const uint8_t* data, size_t size, std::string& text) {
  size_t at = 0;
  bool first = true;
  while (first || (at < size && data[at] != 0)) {
    first = false;
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(data + at);
    z.avail_in = static_cast<uInt>(size - at);
    int rc;
    do {
      unsigned char out[16384];
      z.next_out = out;
      z.avail_out = sizeof out;
      rc = inflate(&z, Z_NO_FLUSH);
      text.append(reinterpret_cast<char*>(out), sizeof out - z.avail_out);
    } while (rc == Z_OK);
    at = size - z.avail_in;
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return false;
  }
  for (; at < size; ++at)
    if (data[at] != 0) return false;
  return true;
}

bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchFile scratch;
  static tbb::task_arena arena(4);
  scratch.write(data, size);
  const Outcome serial = decode(scratch.path, false);
  const Outcome parallel = arena.execute([] { return decode(scratch.path, true); });
  require(serial.error == parallel.error, "the failures differ");
  require(!serial.error.empty() || serial.text == parallel.text, "the texts differ");

  const std::string& error = serial.error;
  require(error.empty() || starts_with(error, "gzip read failed: " + scratch.path + ": ") ||
              starts_with(error, "File too short to be valid gzip: ") ||
              starts_with(error, "File does not appear to be valid gzip: "),
          "unexpected error message");
  if (size < 2 || data[0] != 0x1F || data[1] != 0x8B) {
    require(!error.empty(), "accepted a file without the gzip signature");
    return 0;
  }
  std::string zlib_text;
  const bool zlib_ok = zlib_decode(data, size, zlib_text);
  require(zlib_ok == error.empty(), "zlib and the reader disagree on whether the file is whole");
  require(!zlib_ok || zlib_text == serial.text, "zlib decodes another text");
  return 0;
}

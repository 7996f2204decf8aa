// Records shared between tolp's engine and packages that call it through
// R's C-callable registry. Everything here is header-only so that a
// consuming package, which cannot link against tolp's shared library,
// gets identical definitions.
#ifndef TOLP_RECORDS_H
#define TOLP_RECORDS_H

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tolp {

// One sequencing read. `name` is the FASTQ header without its leading '@'.
struct Read {
  std::string name;      // header line after '@', spaces and all
  std::string sequence;  // bases, as read
  std::string quality;   // one quality byte per base, as read

  Read() = default;
  Read(std::string n, std::string s, std::string q)
      : name(std::move(n)), sequence(std::move(s)), quality(std::move(q)) {}
  Read(const Read&) = default;
  Read(Read&& other) noexcept
      : name(std::move(other.name)),
        sequence(std::move(other.sequence)),
        quality(std::move(other.quality)) {}
  Read& operator=(const Read&) = default;
  Read& operator=(Read&&) noexcept = default;
  ~Read() = default;
};

inline bool operator==(const Read& a, const Read& b) {
  return a.name == b.name && a.sequence == b.sequence && a.quality == b.quality;
}

// Settings of one run. The member order is part of the C-callable
// interface of tolp_run, which receives this record by value.
struct TolpRunConfig {
  uint64_t blocksize;           // reads per block, 1 to 65535
  int tolp_compress_level;      // zstd level of .tolp/.mem payloads, 1 to 22
  int zstd_compress_level;      // level of .zst FASTQ output, 1 to 22
  int gzip_compress_level;      // level of .gz FASTQ output, 1 to 9
  bool serial_kernel;           // parallel engine calls the kernel one at a time
  uint64_t max_reads;           // leading reads to process; 0 = no limit
  bool (*interrupt_check)(void*);  // installed by tolp_run; true = stop
  void* interrupt_data;            // argument for interrupt_check

  TolpRunConfig(uint64_t blocksize_, int tolp_level, int zstd_level,
                int gzip_level, bool serial_kernel_, uint64_t max_reads_)
      : blocksize(blocksize_),
        tolp_compress_level(tolp_level),
        zstd_compress_level(zstd_level),
        gzip_compress_level(gzip_level),
        serial_kernel(serial_kernel_),
        max_reads(max_reads_),
        interrupt_check(nullptr),
        interrupt_data(nullptr) {
    if (blocksize < 1 || blocksize > 65535)
      throw std::runtime_error("blocksize must be between 1 and 65535");
    if (tolp_compress_level < 1 || tolp_compress_level > 22)
      throw std::runtime_error("tolp compress level must be between 1 and 22");
    if (zstd_compress_level < 1 || zstd_compress_level > 22)
      throw std::runtime_error("zstd compress level must be between 1 and 22");
    if (gzip_compress_level < 1 || gzip_compress_level > 9)
      throw std::runtime_error("gzip compress level must be between 1 and 9");
  }
};

// The per-batch kernel: one read per input (input order) and the reads'
// 0-based position; returns (output path, read) pairs in write order. An
// empty path discards its read.
using Kernel = std::function<std::vector<std::pair<std::string, Read>>(
    std::vector<Read>, unsigned long long)>;

}  // namespace tolp

#endif

// Unaligned BAM output through htslib: one unmapped record per read (flag
// 0x4, no position, no CIGAR), the name and comment as io/bam_name.h
// maps them, bases 4-bit coded and qualities as raw Phred scores. Reads of
// a path named once per mate are the segments of one template in turn:
// flags 0x1|0x4|0x8 and 0x40 (first) / 0x80 (last).
//
// The file is an OutputFile: written under a temporary name that it takes
// only on commit, removed by discard. htslib writes through a duplicate of
// its descriptor.
#ifndef TOLP_IO_BAM_WRITER_H
#define TOLP_IO_BAM_WRITER_H

#include <cstdint>
#include <memory>
#include <string>

#include "core/read.h"
#include "io/hts_handles.h"
#include "io/output_file.h"

namespace tolp_internal {

// The header every BAM output starts with.
extern const char kBamHeaderText[];

class BamWriter {
 public:
  // `level`: the BGZF level, 1 to 9. `segments`: the reads of each
  // template, 1 for single reads.
  BamWriter(const std::string& path, int level, unsigned segments);
  BamWriter(const BamWriter&) = delete;
  BamWriter& operator=(const BamWriter&) = delete;
  // A writer never committed removes its file.
  ~BamWriter() = default;

  // Compresses on a pool of `threads` htslib threads, shared by every BAM
  // writer that asks for that many (a demultiplexing run with hundreds of
  // outputs starts `threads` threads, not hundreds of pools); call before
  // the first read. The bytes are the same for every count.
  void compress_on(int threads);
  // FormatError naming the read and the path: a QNAME over 254 bytes, or
  // qualities that are no Phred+33 scores of the bases.
  void write(const tolp::Read& read);
  // Writes the header if no read came, ends the BGZF stream and closes.
  void close();
  void commit() { file_.commit(); }
  void discard() noexcept;

 private:
  void start();
  [[noreturn]] void fail_write();

  OutputFile file_;
  unsigned segments_;
  uint64_t written_ = 0;
  bool started_ = false;
  // Declared before the file handle, which uses it until it is closed.
  std::shared_ptr<hts_tpool> pool_;
  htsThreadPool pool_handle_{nullptr, 0};
  HtsFilePtr hts_;
  SamHeaderPtr header_;
  BamRecordPtr record_;
  std::string aux_;  // a tag value with its terminating NUL
};

}  // namespace tolp_internal

#endif

// gzip-compressed FASTQ output in BGZF: text is collected into members of
// at most `buffer_size` bytes (never more than BGZF allows), each
// compressed by libdeflate and written as soon as it is full; close adds
// the end-of-file member. flush ends the pending member, so everything
// written so far decodes from the file as it is. See OutputFile for when
// the file takes its final name.
#ifndef TOLP_IO_GZIP_WRITER_H
#define TOLP_IO_GZIP_WRITER_H

#include <string>

#include "io/output_file.h"
#include "io/writer.h"

namespace tolp_internal {

class GzipWriter : public IWriter {
 public:
  // Throws "Failed to open " + path + ": " + reason.
  GzipWriter(const std::string& path, int level, size_t buffer_size);

  // Failures throw "gzwrite failed: " + path + ": " + reason.
  void write(const char* data, size_t length) override;
  void write_line(const std::string& line) override;
  void flush() override;
  // Whole BGZF members, written after the pending member is ended.
  void write_encoded(const char* data, size_t length) override;
  // A failure of the last writes or of the file's close (a full disk, say)
  // throws "gzclose failed: " + path + ": " + reason rather than leaving a
  // cut file behind a successful run.
  void close() override;
  void commit() override { file_.commit(); }
  void discard() noexcept override { file_.discard(); }

 private:
  // Compresses the pending text as one member and writes it out.
  void end_member(const char* failure);
  void put(const char* data, size_t length, const char* failure);

  OutputFile file_;
  int level_;
  std::string text_;
  std::string member_;
  size_t member_text_;
};

}  // namespace tolp_internal

#endif

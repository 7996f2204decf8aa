// Zstandard-compressed FASTQ output: text written through write is one
// frame, fed to the compressor in chunks of `buffer_size` bytes; every
// frame carries zstd's content checksum. Frames encoded elsewhere
// (write_encoded) are appended after ending the writer's own frame. See
// OutputFile for when the file takes its final name.
#ifndef TOLP_IO_ZSTD_WRITER_H
#define TOLP_IO_ZSTD_WRITER_H

#include <string>
#include <vector>

#include "io/output_file.h"
#include "io/stream_handles.h"
#include "io/writer.h"

namespace tolp_internal {

class ZstdWriter : public IWriter {
 public:
  // Throws "Failed to open " + path + ": " + reason; write failures throw
  // "fwrite failed: " + path + ": " + reason.
  ZstdWriter(const std::string& path, int level, size_t buffer_size);

  void write(const char* data, size_t length) override;
  void write_line(const std::string& line) override;
  void flush() override;
  void write_encoded(const char* data, size_t length) override;
  // Ends the frame and closes the file; on any failure the context is
  // released before the exception leaves.
  void close() override;
  void commit() override { file_.commit(); }
  void discard() noexcept override {
    stream_.reset();
    file_.discard();
  }

 private:
  using StreamStep = size_t (*)(ZSTD_CStream*, ZSTD_outBuffer*);

  // Compresses the pending text and empties the input buffer.
  void compressChunk();
  // Runs a flush or end step until the compressor holds nothing back.
  void drainStream(StreamStep step);
  void write_out(size_t length);
  void write_bytes(const char* data, size_t length);
  // Compresses what is pending and ends the frame.
  void end_frame();

  OutputFile file_;
  ZstdCStream stream_;
  std::vector<char> input_;
  std::vector<char> output_;
  size_t chunk_size_;
  size_t fill_ = 0;
  bool frame_open_ = false;  // text went into a frame that is not ended yet
  bool wrote_any_ = false;   // some byte reached the file
};

}  // namespace tolp_internal

#endif

// Writers of encoded blocks: the engines gather and encode reads themselves,
// so container outputs accept CompressedReadBlock records, not reads. One
// interface serves .tolp files and keys of the in-memory store.
//
// Failure messages name the writers as users have always seen them
// ("TolpfFileWriter: open failed: ", "TolpfMultiWriter: ..."), whatever
// the classes are called here: scripts match on those texts.
#ifndef TOLP_CONTAINER_CONTAINER_WRITER_H
#define TOLP_CONTAINER_CONTAINER_WRITER_H

#include <fstream>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "container/block_format.h"
#include "core/read.h"
#include "io/output_file.h"

namespace tolp_internal {

class IContainerWriter {
 public:
  virtual ~IContainerWriter() = default;
  // Appends one block, taking its content and leaving `block` empty.
  virtual void write_compressed_block(CompressedReadBlock&& block) = 0;
  virtual void flush() = 0;
  // Finishes the output; later calls do nothing.
  virtual void close() = 0;
  // After close, once the whole run has succeeded: a file takes its final
  // name (see OutputFile).
  virtual void commit() {}
  // For a failed run: closes without reporting and removes what this
  // writer made; never throws. (A .mem key is rolled back instead.)
  virtual void discard() noexcept {
    try {
      close();
    } catch (...) {
    }
  }
};

// A .tolp file: the file header is written by the constructor, so a
// writer closed without blocks leaves a valid, empty container. Failures
// throw their text + path + ": " + the system's reason. Blocks go to the
// file unbuffered: each is one large write.
//
// Every block is written sealed, and the last one marked last, so that a
// reader finds a file cut at a block boundary: the writer holds the latest
// block back until the next one comes or close() writes it marked. A block
// from anywhere (another file, a .mem key, an older file without seals) is
// sealed again for its place, so a file read and written again whole gives
// the same bytes.
class ContainerFileWriter : public IContainerWriter {
 public:
  explicit ContainerFileWriter(const std::string& path);
  ContainerFileWriter(const ContainerFileWriter&) = delete;
  ContainerFileWriter& operator=(const ContainerFileWriter&) = delete;

  void write_compressed_block(CompressedReadBlock&& block) override;
  void flush() override;
  void close() override;
  void commit() override { file_.commit(); }
  void discard() noexcept override {
    held_.reset();
    file_.discard();
  }

 private:
  // Writes the held block, if any, sealed for its place.
  void write_held(bool last);

  OutputFile file_;
  std::optional<CompressedReadBlock> held_;  // the latest block, not yet written
};

struct MemStore;
class MemKeyWriter;

// Owning holder of one container writer: a file for a .tolp path, or a key
// of the in-memory store.
class ContainerWriter {
 public:
  explicit ContainerWriter(const std::string& path);
  ContainerWriter(const std::string& key, MemStore& store);
  ~ContainerWriter();
  ContainerWriter(ContainerWriter&&) noexcept;
  ContainerWriter& operator=(ContainerWriter&&) noexcept;
  ContainerWriter(const ContainerWriter&) = delete;
  ContainerWriter& operator=(const ContainerWriter&) = delete;

  IContainerWriter& writer() { return *writer_; }
  IContainerWriter* operator->() { return writer_.get(); }

  // The store writer when this holder writes a .mem key, else null.
  MemKeyWriter* mem_writer() { return mem_writer_; }
  // For a failed run: puts a .mem key back to the blocks it held before
  // this holder opened it (see MemKeyWriter::rollback). Does nothing for
  // a file, whose removal is the engine's business. Never throws.
  void rollback_mem_key() noexcept;
  // For a failed run: a .mem key goes back to the blocks it held before
  // (erased when the run created it); a .tolp file is closed and its
  // temporary file deleted, an older file under its name left as it was.
  // Never throws.
  void discard() noexcept;

 private:
  std::unique_ptr<IContainerWriter> writer_;
  MemKeyWriter* mem_writer_ = nullptr;  // points into writer_, or null
};

// Writes a whole container: header, then blocks of up to MAX_BLOCKSIZE
// reads, the last one marked last. The caller tests the stream afterwards.
void write_tolp(std::vector<tolp::Read>&& reads, std::ostream& out, int level);

// Reads a whole container from its first byte, with the end rules of
// FileEndCheck.
std::vector<tolp::Read> read_tolp(std::istream& in);

}  // namespace tolp_internal

#endif

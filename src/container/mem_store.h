// The process-wide in-memory store: keys ending in .mem, each holding a
// list of encoded blocks exactly as a .tolp file would. It lives for the
// whole process and has no lock: it is read and changed only on the thread
// that calls into the library, between runs, except that a run's own
// writers append to the keys that the run writes.
#ifndef TOLP_CONTAINER_MEM_STORE_H
#define TOLP_CONTAINER_MEM_STORE_H

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "container/block_format.h"
#include "container/tolpf_writer.h"
#include "io/reader.h"

namespace tolp_internal {

using MemBlocks = std::vector<CompressedReadBlock>;

// Key -> blocks in write order. A struct (not an alias) so that headers can
// name it without this one. Entries never move while the map grows, so
// readers and writers may hold pointers to a key's blocks until the key is
// erased.
struct MemStore : std::unordered_map<std::string, MemBlocks> {};

// The one store of the process.
extern MemStore mem_store;

// Reads the blocks of one key, decoding each once. Leaves the store as it
// is, so a key can be read any number of times.
class TolpfMemReader : public IReader {
 public:
  TolpfMemReader(MemStore& store, const std::string& key);

  size_t read(char* buffer, size_t length) override;
  bool readLine(std::string& line) override;
  void read_block(std::vector<tolp::Read>& reads, size_t n) override;

 private:
  const MemBlocks* blocks_;
  size_t next_block_ = 0;
  std::vector<tolp::Read> cache_;
  size_t cache_at_ = 0;
};

// Appends blocks to one key, creating the key if it is absent. It remembers
// how it found the key, so that a failed run can be undone without losing
// blocks that earlier runs stored there.
class TolpfMemWriter : public ITolpfWriter {
 public:
  TolpfMemWriter(const std::string& key, MemStore& store);

  void write_compressed_block(CompressedReadBlock&& block) override;
  void flush() override {}
  void close() override {}

  // Restores the key as this writer found it: erased if the writer created
  // it, else cut back to the blocks it held. Later calls and later writes
  // do nothing / throw. Never throws itself.
  void rollback() noexcept;

 private:
  MemStore& store_;
  std::string key_;
  MemBlocks* blocks_;
  bool existed_;
  size_t blocks_before_;
};

// Reads summed over a key's blocks, without decoding anything.
double mem_key_reads(const MemBlocks& blocks);

// Refuses a run whose output key is also one of its inputs: its reader
// would meet the blocks the run appends while it reads.
void refuse_mem_input_as_output(const std::vector<std::string>& inputs, const std::string& key);

}  // namespace tolp_internal

#endif

// The process-wide in-memory store: keys ending in .mem, each holding a
// list of encoded blocks exactly as a .tolp file would. It lives for the
// whole process. Failure messages keep the reader's and writer's names
// users know ("TolpfMemReader key not found: ").
//
// A job (a run, a conversion) holds every key it reads or writes through a
// lease that lives as long as its reader or writer. A key may have any
// number of readers or a single writer, and a key in use cannot be removed:
// so an R function that a run calls can neither free the blocks the run is
// decoding nor append to the key the run reads or writes. The map and the
// lease counts are guarded by one lock, since with threads > 1 a run's
// readers and writers live on worker threads while the R function calls
// into the store from the calling thread. A key's blocks are read without
// the lock: while anyone reads them, nobody may write them.
#ifndef TOLP_CONTAINER_MEM_STORE_H
#define TOLP_CONTAINER_MEM_STORE_H

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "container/block_format.h"
#include "container/decoded_block.h"
#include "container/container_writer.h"
#include "io/reader.h"

namespace tolp_internal {

using MemBlocks = std::vector<CompressedReadBlock>;

class MemStore {
  struct Entry {
    MemBlocks blocks;
    size_t readers = 0;
    bool written = false;
  };

 public:
  class ReadLease;
  class WriteLease;

  MemStore() = default;
  MemStore(const MemStore&) = delete;
  MemStore& operator=(const MemStore&) = delete;

  // A key in use where these refuse it throws
  // "mem key in use by a running job: " + key and changes nothing.

  // Holds `key` for reading; nothing when the key is absent. Refused while
  // a writer holds the key.
  std::optional<ReadLease> lease_for_reading(const std::string& key);
  // Holds `key` for writing, inserting it without blocks when absent.
  // Refused while anyone holds the key.
  WriteLease lease_for_writing(const std::string& key);

  // Erases the key and its blocks; false when it was absent. Refused while
  // anyone holds the key.
  bool remove(const std::string& key);
  // Erases every key; refused, naming one, when any key is held.
  void clear();

  struct KeyReads {
    std::string key;
    double reads;  // summed over the key's blocks
  };
  // One row per key, in the map's own (unsorted) order.
  std::vector<KeyReads> list() const;

  size_t size() const;
  bool empty() const;
  size_t count(const std::string& key) const;
  // The blocks of a key (std::out_of_range when absent), for looking at a
  // key that no job is writing.
  const MemBlocks& at(const std::string& key) const;

 private:
  // Entries never move while the map grows, so leases keep pointers to
  // them; an entry is erased only when nobody holds it.
  std::unordered_map<std::string, Entry> entries_;
  mutable std::mutex mutex_;
};

// Keeps one key read while it lives. Movable, so that it can be returned.
class MemStore::ReadLease {
 public:
  ReadLease(ReadLease&& other) noexcept;
  ReadLease& operator=(ReadLease&&) = delete;
  ~ReadLease();

  const MemBlocks& blocks() const { return entry_->blocks; }

 private:
  friend class MemStore;
  ReadLease(MemStore& store, Entry& entry) : store_(&store), entry_(&entry) {}

  MemStore* store_;
  Entry* entry_;  // null once moved from
};

// Keeps one key written while it lives, and remembers how it found the
// key, so that a failed job can be undone without losing the blocks that
// earlier jobs stored there.
class MemStore::WriteLease {
 public:
  WriteLease(WriteLease&& other) noexcept;
  WriteLease& operator=(WriteLease&&) = delete;
  ~WriteLease();

  // Moves the block to the end of the key's list, leaving `block` empty.
  // Only while the lease is held.
  void append(CompressedReadBlock&& block);
  // Restores the key as the lease found it (erased if the lease created
  // it, else cut back to the blocks it held) and lets go of it. Never
  // throws; later calls do nothing.
  void rollback() noexcept;
  bool held() const { return entry_ != nullptr; }
  const std::string& key() const { return key_; }

 private:
  friend class MemStore;
  WriteLease(MemStore& store, const std::string& key, Entry& entry, bool created);
  void release() noexcept;  // the caller holds the store's lock

  MemStore* store_;
  std::string key_;
  Entry* entry_;  // null once moved from, rolled back or released
  bool created_;
  size_t blocks_before_;
};

// The one store of the process.
extern MemStore mem_store;

// Reads the blocks of one key, decoding each once. Leaves the store as it
// is, so a key can be read any number of times. A key's blocks have no
// end to check (runs may append to a key), only their seals; a fault names
// the key.
class MemKeyReader : public IReader {
 public:
  MemKeyReader(MemStore& store, const std::string& key);

  size_t read(char* buffer, size_t length) override;
  bool read_line(std::string& line) override;
  void read_block(std::vector<tolp::Read>& reads, size_t n) override;

 private:
  std::string key_;
  MemStore::ReadLease lease_;
  size_t next_block_ = 0;
  DecodedBlock cache_;  // the last decoded block
};

// Appends blocks to one key, creating the key if it is absent. Each block
// is stored sealed and not marked last, whatever container it came from.
class MemKeyWriter : public IContainerWriter {
 public:
  MemKeyWriter(const std::string& key, MemStore& store);

  void write_compressed_block(CompressedReadBlock&& block) override;
  void flush() override {}
  void close() override {}

  // Restores the key as this writer found it (see WriteLease::rollback);
  // later writes throw.
  void rollback() noexcept { lease_.rollback(); }

 private:
  MemStore::WriteLease lease_;
};

// Reads summed over a key's blocks, without decoding anything.
double mem_key_reads(const MemBlocks& blocks);

// Refuses a run whose output key is also one of its inputs: its reader
// would meet the blocks the run appends while it reads.
void refuse_mem_input_as_output(const std::vector<std::string>& inputs, const std::string& key);

}  // namespace tolp_internal

#endif

/*
 * Keeps encoded blocks under string keys and hands out leases that count readers or mark a writer
 * on the map entry itself. A job's reader or writer takes its lease while being constructed, and
 * the lease's destructor locks the store again to give the entry back. In between, the reader
 * decodes one block after another into a cache, and the writer seals blocks and appends them. The
 * mutex is not recursive, so code holding it must not destroy a lease that still points at an
 * entry.
 */
#include "container/mem_store.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "container/block_seal.h"
#include "core/errors.h"
#include "core/path_format.h"
#include "core/sequence.h"

namespace tolp_internal {

MemStore mem_store;

namespace {

[[noreturn]] void key_in_use(const std::string& key) {
  throw InUseError("mem key in use by a running job: " + key);
}

}  // namespace

// ---- the store ---------------------------------------------------------------

std::optional<MemStore::ReadLease> MemStore::lease_for_reading(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  Entry& entry = found->second;
  if (entry.written) key_in_use(key);
  ++entry.readers;
  // Moving this temporary into the optional nulls its entry_, so its destructor, which runs while
  // the lock is still held, returns before locking the mutex a second time.
  return ReadLease(*this, entry);
}

MemStore::WriteLease MemStore::lease_for_writing(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = entries_.find(key);
  const bool created = found == entries_.end();
  if (!created && (found->second.written || found->second.readers > 0)) key_in_use(key);
  if (created) found = entries_.emplace(key, Entry()).first;
  // Built before the flag is set because copying the key can throw, and the flag would then stay
  // set with no lease to clear it.
  WriteLease lease(*this, key, found->second, created);
  found->second.written = true;
  return lease;
}

bool MemStore::remove(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(key);
  if (found == entries_.end()) return false;
  if (found->second.written || found->second.readers > 0) key_in_use(key);
  entries_.erase(found);
  return true;
}

void MemStore::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Checks every entry before erasing, so a refusal leaves the whole map in place rather than half
  // cleared.
  for (const auto& entry : entries_)
    if (entry.second.written || entry.second.readers > 0) key_in_use(entry.first);
  entries_.clear();
}

std::vector<MemStore::KeyReads> MemStore::list() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<KeyReads> rows;
  rows.reserve(entries_.size());
  for (const auto& entry : entries_) rows.push_back({entry.first, mem_key_reads(entry.second.blocks)});
  return rows;
}

size_t MemStore::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

bool MemStore::empty() const { return size() == 0; }

size_t MemStore::count(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.count(key);
}

// The lock covers only the lookup. The returned reference outlives it and dangles once the key is
// removed or the store cleared.
const MemBlocks& MemStore::at(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.at(key).blocks;
}

// ---- leases ------------------------------------------------------------------

MemStore::ReadLease::ReadLease(ReadLease&& other) noexcept
    : store_(other.store_), entry_(other.entry_) {
  other.entry_ = nullptr;
}

MemStore::ReadLease::~ReadLease() {
  if (entry_ == nullptr) return;
  std::lock_guard<std::mutex> lock(store_->mutex_);
  --entry_->readers;
}

MemStore::WriteLease::WriteLease(MemStore& store, const std::string& key, Entry& entry, bool created)
    : store_(&store), key_(key), entry_(&entry), created_(created), blocks_before_(entry.blocks.size()) {}

MemStore::WriteLease::WriteLease(WriteLease&& other) noexcept
    : store_(other.store_),
      key_(std::move(other.key_)),
      entry_(other.entry_),
      created_(other.created_),
      blocks_before_(other.blocks_before_) {
  other.entry_ = nullptr;
}

// Ending a lease without a rollback keeps what was appended; only the written flag is cleared.
MemStore::WriteLease::~WriteLease() {
  if (entry_ == nullptr) return;
  std::lock_guard<std::mutex> lock(store_->mutex_);
  release();
}

// Nulling entry_ is what turns held() false and makes a later rollback or the destructor return
// early.
void MemStore::WriteLease::release() noexcept {
  entry_->written = false;
  entry_ = nullptr;
}

void MemStore::WriteLease::append(CompressedReadBlock&& block) {
  // Under the lock, so that listing the store never meets a growing list.
  std::lock_guard<std::mutex> lock(store_->mutex_);
  entry_->blocks.push_back(std::move(block));
  block = CompressedReadBlock();
}

void MemStore::WriteLease::rollback() noexcept {
  if (entry_ == nullptr) return;
  std::lock_guard<std::mutex> lock(store_->mutex_);
  MemBlocks& blocks = entry_->blocks;
  // With 3 blocks found and 2 appended, blocks_before_ is 3 and the elements at 3 and 4 are
  // erased.
  if (blocks.size() > blocks_before_)
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(blocks_before_), blocks.end());
  // Has to precede the erase, which destroys the entry that release() writes to.
  release();
  if (created_) store_->entries_.erase(key_);
}

// ---- reader and writer ---------------------------------------------------------

namespace {

MemStore::ReadLease key_to_read(MemStore& store, const std::string& key) {
  if (!is_mem_key(key)) throw std::runtime_error("TolpfMemReader key must end with .mem: " + key);
  std::optional<MemStore::ReadLease> lease = store.lease_for_reading(key);
  if (!lease) throw OpenError("TolpfMemReader key not found: " + key, key);
  // The optional still holds the moved-from lease, whose null entry_ keeps the reader count from
  // dropping when it is destroyed here.
  return std::move(*lease);
}

MemStore::WriteLease key_to_write(MemStore& store, const std::string& key) {
  if (!is_mem_key(key)) throw std::runtime_error("TolpfMemWriter: key must end with .mem");
  return store.lease_for_writing(key);
}

}  // namespace

MemKeyReader::MemKeyReader(MemStore& store, const std::string& key)
    : key_(key), lease_(key_to_read(store, key)) {}

size_t MemKeyReader::read(char*, size_t) {
  throw std::runtime_error("read() unsupported for TolpfMemReader; use read_block()");
}

bool MemKeyReader::read_line(std::string&) { return false; }

// Takes reads from the cached block and decodes the next one when it is used up. With n = 100 and
// 60 reads handed out from one block, the next pass asks for 40. Fewer than n reads come back only
// when the key has no more blocks.
void MemKeyReader::read_block(std::vector<tolp::Read>& reads, size_t n) {
  const MemBlocks& blocks = lease_.blocks();
  size_t filled = 0;
  try {
    while (filled < n) {
      if (cache_.exhausted()) {
        if (next_block_ >= blocks.size()) break;
        try {
          cache_.decode(blocks[next_block_]);
        } catch (...) {
          rethrow_naming(key_);
        }
        // Advances only after a successful decode, so a failing block is not skipped.
        ++next_block_;
      }
      filled += cache_.hand_out(reads, filled, n - filled);
    }
  } catch (...) {
    // Trims to the reads handed out before the fault, so the caller finds no stale elements behind
    // them.
    reads.resize(filled);
    throw;
  }
  reads.resize(filled);
}

MemKeyWriter::MemKeyWriter(const std::string& key, MemStore& store)
    : lease_(key_to_write(store, key)) {}

void MemKeyWriter::write_compressed_block(CompressedReadBlock&& block) {
  if (!lease_.held()) throw std::runtime_error("TolpfMemWriter: write after rollback: " + lease_.key());
  seal_block(block, false);
  lease_.append(std::move(block));
}

double mem_key_reads(const MemBlocks& blocks) {
  double total = 0;
  for (const CompressedReadBlock& block : blocks) total += block.read_count;
  return total;
}

void refuse_mem_input_as_output(const std::vector<std::string>& inputs, const std::string& key) {
  if (std::find(inputs.begin(), inputs.end(), key) != inputs.end())
    throw ArgumentError("a .mem key cannot be both an input and an output of one run: " + key);
}

}  // namespace tolp_internal

#include "container/mem_store.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "core/path_format.h"
#include "core/sequence.h"

namespace tolp_internal {

MemStore mem_store;

TolpfMemReader::TolpfMemReader(MemStore& store, const std::string& key) {
  if (!is_mem_key(key))
    throw std::runtime_error("TolpfMemReader key must end with .mem: " + key);
  const auto found = store.find(key);
  if (found == store.end()) throw std::runtime_error("TolpfMemReader key not found: " + key);
  blocks_ = &found->second;
}

size_t TolpfMemReader::read(char*, size_t) {
  throw std::runtime_error("read() unsupported for TolpfMemReader; use read_block()");
}

bool TolpfMemReader::readLine(std::string&) { return false; }

void TolpfMemReader::read_block(std::vector<tolp::Read>& reads, size_t n) {
  reads.clear();
  reads.reserve(n);
  auto serve_cache = [&] {
    const size_t take = std::min(n - reads.size(), cache_.size() - cache_at_);
    const auto first = cache_.begin() + static_cast<std::ptrdiff_t>(cache_at_);
    reads.insert(reads.end(), std::make_move_iterator(first),
                 std::make_move_iterator(first + static_cast<std::ptrdiff_t>(take)));
    cache_at_ += take;
    if (cache_at_ == cache_.size()) {
      cache_.clear();
      cache_at_ = 0;
    }
  };
  if (!cache_.empty()) serve_cache();
  // The block count is read afresh at every step.
  while (reads.size() < n && next_block_ < blocks_->size()) {
    cache_ = decompress_block((*blocks_)[next_block_]);
    ++next_block_;
    serve_cache();
  }
}

TolpfMemWriter::TolpfMemWriter(const std::string& key, MemStore& store) : store_(store), key_(key) {
  if (!is_mem_key(key)) throw std::runtime_error("TolpfMemWriter: key must end with .mem");
  auto found = store.find(key);
  existed_ = found != store.end();
  if (!existed_) found = store.emplace(key, MemBlocks()).first;
  blocks_ = &found->second;
  blocks_before_ = blocks_->size();
}

void TolpfMemWriter::write_compressed_block(CompressedReadBlock&& block) {
  if (blocks_ == nullptr) throw std::runtime_error("TolpfMemWriter: write after rollback: " + key_);
  blocks_->push_back(std::move(block));
  block = CompressedReadBlock();
}

void TolpfMemWriter::rollback() noexcept {
  if (blocks_ == nullptr) return;
  blocks_ = nullptr;
  // Look the key up again: someone may have removed it since.
  const auto found = store_.find(key_);
  if (found == store_.end()) return;
  if (!existed_) {
    store_.erase(found);
    return;
  }
  MemBlocks& blocks = found->second;
  if (blocks.size() > blocks_before_)
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(blocks_before_), blocks.end());
}

double mem_key_reads(const MemBlocks& blocks) {
  double total = 0;
  for (const CompressedReadBlock& block : blocks) total += block.read_count;
  return total;
}

void refuse_mem_input_as_output(const std::vector<std::string>& inputs, const std::string& key) {
  if (std::find(inputs.begin(), inputs.end(), key) != inputs.end())
    throw std::runtime_error("a .mem key cannot be both an input and an output of one run: " + key);
}

}  // namespace tolp_internal

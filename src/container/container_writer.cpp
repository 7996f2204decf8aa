/*
 * Writes encoded blocks to sealed .tolp files, and puts file and .mem key outputs behind one
 * holder. ContainerFileWriter runs one block behind its caller: a new block pushes the held one
 * out as not last, and close() writes the final one marked last. ContainerWriter owns either kind
 * through writer_ and keeps mem_writer_ as a second pointer to the same object for rollback.
 * write_tolp and read_tolp handle whole containers on plain streams; with all reads at hand,
 * write_tolp knows the last block without holding one back.
 */
#include "container/container_writer.h"

#include <algorithm>
#include <stdexcept>

#include "container/block_seal.h"
#include "container/file_end_check.h"
#include "container/mem_store.h"
#include "core/path_format.h"
#include "core/sequence.h"

namespace tolp_internal {

namespace {

void write_file_header(std::ostream& out) {  // for write_tolp
  const auto header = generate_file_header();
  out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
}

}  // namespace

namespace {

// The suffix test comes first: a wrong path must not create anything.
const std::string& checked_tolp_path(const std::string& path) {
  if (format_of(path) != PathFormat::tolp_file)
    throw std::runtime_error("TolpfFileWriter: expected .tolp path");
  return path;
}

}  // namespace

ContainerFileWriter::ContainerFileWriter(const std::string& path)
    : file_(checked_tolp_path(path), "TolpfFileWriter: open failed: ") {
  const auto header = generate_file_header();
  file_.write(reinterpret_cast<const char*>(header.data()), header.size(),
              "TolpfFileWriter: header write failed");
}

void ContainerFileWriter::write_compressed_block(CompressedReadBlock&& block) {
  // For blocks A, B and C, A is written when B arrives, B when C arrives, and C by close().
  write_held(false);
  held_ = std::move(block);
  // A move empties the strings and vectors but leaves the counts and codes as they were; the fresh
  // block clears those too.
  block = CompressedReadBlock();
}

void ContainerFileWriter::write_held(bool last) {
  if (!held_) return;
  CompressedReadBlock block = std::move(*held_);
  // Emptied before sealing and writing, so if either throws, a later close() does not write this
  // block again.
  held_.reset();
  seal_block(block, last);
  for_each_stored_piece(block, [this](const char* data, size_t size) {
    file_.write(data, size, "TolpfFileWriter: block write failed");
  });
}

// The held block stays back: only close() knows whether it is the last.
void ContainerFileWriter::flush() {}

void ContainerFileWriter::close() {
  // Writes nothing when no block came or an earlier close() already took it.
  write_held(true);
  file_.close("TolpfFileWriter: close failed");
}

ContainerWriter::ContainerWriter(const std::string& path) {
  if (format_of(path) != PathFormat::tolp_file) throw std::runtime_error("TolpfMultiWriter: expected .tolp path");
  writer_ = std::make_unique<ContainerFileWriter>(path);
}

ContainerWriter::ContainerWriter(const std::string& key, MemStore& store) {
  if (!is_mem_key(key)) throw std::runtime_error("TolpfMultiWriter: expected .mem key");
  auto writer = std::make_unique<MemKeyWriter>(key, store);
  // Taken while the pointer still has its own type; the object stays at the same address when
  // writer_ takes it over.
  mem_writer_ = writer.get();
  writer_ = std::move(writer);
}

ContainerWriter::~ContainerWriter() = default;
ContainerWriter::ContainerWriter(ContainerWriter&& other) noexcept
    : writer_(std::move(other.writer_)), mem_writer_(other.mem_writer_) {
  // Moving a raw pointer only copies it; left set, the source could roll back a key that now
  // belongs to this holder.
  other.mem_writer_ = nullptr;
}
ContainerWriter& ContainerWriter::operator=(ContainerWriter&& other) noexcept {
  writer_ = std::move(other.writer_);
  mem_writer_ = other.mem_writer_;
  other.mem_writer_ = nullptr;
  return *this;
}

void ContainerWriter::rollback_mem_key() noexcept {
  if (mem_writer_) mem_writer_->rollback();
}

void ContainerWriter::discard() noexcept {
  if (mem_writer_)
    rollback_mem_key();
  else
    writer_->discard();
}

void write_tolp(std::vector<tolp::Read>&& reads, std::ostream& out, int level) {
  write_file_header(out);
  for (size_t start = 0; start < reads.size();) {
    // 70000 reads give blocks of 65535 and 4465; an empty vector gives the file header alone.
    const size_t count = std::min(reads.size() - start, MAX_BLOCKSIZE);
    CompressedReadBlock block = compress_reads(&reads[start], count, level);
    // Advanced before sealing, so that reaching the end of the reads marks this block as last.
    start += count;
    seal_block(block, start == reads.size());
    write_block_bytes(out, block);
  }
}

std::vector<tolp::Read> read_tolp(std::istream& in) {
  read_file_header(in, 1);
  std::vector<tolp::Read> reads, block;
  FileEndCheck end_check;
  while (in.peek() != std::char_traits<char>::eof()) {
    end_check.before_block();
    end_check.after_block(decompress_block_into(read_block(in), block));
    reads.insert(reads.end(), std::make_move_iterator(block.begin()),
                 std::make_move_iterator(block.end()));
  }
  end_check.at_end();
  return reads;
}

}  // namespace tolp_internal

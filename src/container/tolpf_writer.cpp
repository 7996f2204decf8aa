/*
 * Writes containers as a file header followed by blocks, and reads such a stream back. The file
 * writer puts out the header on construction and then one block per call. The multi writer owns
 * either a file writer or a memory writer, depending on the constructor used. The two free
 * functions at the end handle a whole vector of reads at once.
 */
#include "container/tolpf_writer.h"

#include <algorithm>
#include <stdexcept>

#include "container/mem_store.h"
#include "core/path_format.h"
#include "core/sequence.h"

namespace tolp_internal {

namespace {

void write_file_header(std::ostream& out) {
  const auto header = generate_file_header();
  out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
}

}  // namespace

TolpfFileWriter::TolpfFileWriter(const std::string& path) {
  // The suffix test comes first: a wrong path must not truncate anything.
  if (format_of(path) != PathFormat::tolp_file) throw std::runtime_error("TolpfFileWriter: expected .tolp path");
  out_.open(path, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!out_.is_open()) throw std::runtime_error("TolpfFileWriter: open failed: " + path);
  write_file_header(out_);
  if (!out_) throw std::runtime_error("TolpfFileWriter: header write failed");
}

// Swallows exceptions, since one leaving a destructor ends the program; a caller that must learn
// of a failed close has to call close() first.
TolpfFileWriter::~TolpfFileWriter() {
  try {
    if (out_.is_open()) out_.close();
  } catch (...) {
  }
}

void TolpfFileWriter::write_compressed_block(CompressedReadBlock&& block) {
  write_block_bytes(out_, block);
  if (!out_) throw std::runtime_error("TolpfFileWriter: block write failed");
  // Reached only when the write succeeded, so after a throw the caller's block has not been reset
  // here.
  block = CompressedReadBlock();
}

void TolpfFileWriter::flush() {
  out_.flush();
  if (!out_) throw std::runtime_error("TolpfFileWriter: flush failed");
}

void TolpfFileWriter::close() {
  if (!out_.is_open()) return;
  out_.close();  // a failing close sets failbit
  if (!out_) throw std::runtime_error("TolpfFileWriter: close failed");
}

TolpfMultiWriter::TolpfMultiWriter(const std::string& path) {
  if (format_of(path) != PathFormat::tolp_file) throw std::runtime_error("TolpfMultiWriter: expected .tolp path");
  writer_ = std::make_unique<TolpfFileWriter>(path);
}

TolpfMultiWriter::TolpfMultiWriter(const std::string& key, MemStore& store) {
  if (!is_mem_key(key)) throw std::runtime_error("TolpfMultiWriter: expected .mem key");
  auto writer = std::make_unique<TolpfMemWriter>(key, store);
  // Taken before the move empties writer. The pointer does not own; it gives rollback_mem_key()
  // access to the memory writer.
  mem_writer_ = writer.get();
  writer_ = std::move(writer);
}

TolpfMultiWriter::~TolpfMultiWriter() = default;
TolpfMultiWriter::TolpfMultiWriter(TolpfMultiWriter&& other) noexcept
    : writer_(std::move(other.writer_)), mem_writer_(other.mem_writer_) {
  // Otherwise the moved-from object could still roll back a key whose writer now belongs to this
  // one.
  other.mem_writer_ = nullptr;
}
TolpfMultiWriter& TolpfMultiWriter::operator=(TolpfMultiWriter&& other) noexcept {
  writer_ = std::move(other.writer_);
  mem_writer_ = other.mem_writer_;
  other.mem_writer_ = nullptr;
  return *this;
}

void TolpfMultiWriter::rollback_mem_key() noexcept {
  if (mem_writer_) mem_writer_->rollback();
}

void write_tolp(std::vector<tolp::Read>&& reads, std::ostream& out, int level) {
  write_file_header(out);
  for (size_t start = 0; start < reads.size();) {
    // Two and a half times MAX_BLOCKSIZE reads give two full blocks and a half one; no reads give
    // a header alone.
    const size_t count = std::min(reads.size() - start, MAX_BLOCKSIZE);
    write_block_bytes(out, compress_reads(&reads[start], count, level));
    start += count;
  }
}

std::vector<tolp::Read> read_tolp(std::istream& in) {
  read_file_header(in, 1);
  std::vector<tolp::Read> reads;
  // Looks for the end only between blocks; a header with no blocks after it gives an empty vector.
  while (in.peek() != std::char_traits<char>::eof()) {
    std::vector<tolp::Read> block = decompress_block(read_block(in));
    reads.insert(reads.end(), std::make_move_iterator(block.begin()),
                 std::make_move_iterator(block.end()));
  }
  return reads;
}

}  // namespace tolp_internal

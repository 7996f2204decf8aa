/*
 * Sends each routed block's reads to the output for their path, written as FASTQ pieces or
 * gathered into container blocks. Container reads are copied into a pending buffer that is encoded
 * at blocksize reads, however the pieces were cut. Closing encodes the remainder, so it has to
 * come before commit.
 */
#include "engine/serial_router.h"


namespace tolp_internal {

SerialOutput::SerialOutput(OpenedOutput opened, const tolp::TolpRunConfig& config)
    : fastq_(std::move(opened.fastq)),
      container_(std::move(opened.container)),
      blocksize_(config.blocksize),
      level_(config.tolp_compress_level) {}

void SerialOutput::write(const ReadPointers& reads) {
  if (reads.empty()) return;
  if (fastq_) {
    fastq_->write_piece(reads);
    return;
  }
  for (const tolp::Read* read : reads) {
    pending_.push_copy(*read);
    // With a blocksize of 1000 and pieces of 600 reads, the second piece's 400th read triggers an
    // encode and 200 stay pending.
    if (pending_.size() >= blocksize_) encode_pending();
  }
}

void SerialOutput::end_block() {
  // Container outputs carry their pending reads over into the next run block.
  if (fastq_) fastq_->end_block();
}

void SerialOutput::encode_pending() {
  if (pending_.empty()) return;
  container_->writer().write_compressed_block(
      compress_reads(pending_.data(), pending_.size(), level_));
  pending_.clear();
}

void SerialOutput::close() {
  if (fastq_) {
    fastq_->close();
  } else {
    // The last block may be short; with nothing pending, no empty block is written.
    encode_pending();
    container_->writer().close();
  }
}

void SerialOutput::commit() {
  if (fastq_)
    fastq_->commit();
  else
    container_->writer().commit();
}

void SerialOutput::remove() noexcept {
  if (fastq_) {
    fastq_->discard();
  } else {
    pending_.clear();
    container_->discard();
  }
}

SerialOutputRouter::SerialOutputRouter(const tolp::TolpRunConfig& config, MemStore& store,
                                       const std::vector<std::string>& inputs,
                                       const std::vector<std::string>& without_qualities,
                                       const std::vector<NamedOutput>& named)
    : outputs_(config, store, inputs, without_qualities, named,
               [&config](OpenedOutput opened) {
                 return std::make_unique<SerialOutput>(std::move(opened), config);
               }) {}

void SerialOutputRouter::write_reads(const std::string& path, const ReadPointers& reads) {
  if (reads.empty()) return;
  outputs_.get(path).write(reads);
}

void SerialOutputRouter::end_block() {
  outputs_.for_each([](SerialOutput& output) { output.end_block(); });
}

void SerialOutputRouter::write_routed(const RoutedBlock& block) {
  // Comes before any routing, so a failure raised here leaves this block's reads unwritten.
  block.rethrow_deferred_failure();
  block.for_each_output(
      [this](const std::string& path, const ReadPointers& reads) { write_reads(path, reads); });
}

void SerialOutputRouter::finish() { outputs_.finish(); }

}  // namespace tolp_internal

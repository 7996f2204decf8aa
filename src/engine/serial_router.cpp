#include "engine/serial_router.h"

#include "core/path_format.h"
#include "engine/failed_outputs.h"
#include "core/sequence.h"

namespace tolp_internal {

bool is_block_format_path(const std::string& path) { return is_block_format(format_of(path)); }

SerialOutputRouter::SerialOutputRouter(const tolp::TolpRunConfig* config, MemStore& store,
                                       const std::vector<std::string>& inputs,
                                       const std::vector<NamedOutput>& named)
    : config_(config), opener_(*config, store, inputs) {
  opener_.claim(named);
  try {
    for (const NamedOutput& output : named) open(output.path);
  } catch (...) {
    cleanup_outputs();
    throw;
  }
}

void SerialOutputRouter::open(const std::string& path) {
  if (fastq_outputs_.count(path) != 0 || tolp_outputs_.count(path) != 0) return;
  OpenedOutput opened = opener_.open(path);
  if (opened.fastq) {
    fastq_outputs_.emplace(path, std::move(opened.fastq));
    return;
  }
  auto sink = std::make_unique<SerialTolpSink>();
  sink->writer = std::move(opened.container);
  tolp_outputs_.emplace(path, std::move(sink));
}

// A run that neither finished nor cleaned up failed on the way.
SerialOutputRouter::~SerialOutputRouter() { cleanup_outputs(); }

FastqWriter& SerialOutputRouter::get_fastq_writer(const std::string& path) {
  open(path);
  return *fastq_outputs_.at(path);
}

SerialTolpSink& SerialOutputRouter::get_tolp_sink(const std::string& path) {
  open(path);
  return *tolp_outputs_.at(path);
}

void SerialOutputRouter::encode_pending(SerialTolpSink& sink) {
  if (sink.pending.empty()) return;
  sink.writer->writer().write_compressed_block(
      compress_reads(sink.pending.data(), sink.pending.size(), config_->tolp_compress_level));
  sink.pending.clear();
}

void SerialOutputRouter::write_block_format(const std::string& path, const ReadPointers& reads) {
  SerialTolpSink& sink = get_tolp_sink(path);
  for (const tolp::Read* read : reads) {
    sink.pending.push_copy(*read);
    if (sink.pending.size() >= config_->blocksize) encode_pending(sink);
  }
}

void SerialOutputRouter::write_reads(const std::string& path, const ReadPointers& reads) {
  if (reads.empty()) return;
  if (is_block_format_path(path))
    write_block_format(path, reads);
  else
    get_fastq_writer(path).write_piece(reads);
}

void SerialOutputRouter::end_block() {
  for (auto& entry : fastq_outputs_) entry.second->end_block();
}

void SerialOutputRouter::write_routed(const RoutedBlock& block) {
  block.for_each_output(
      [this](const std::string& path, const ReadPointers& reads) { write_reads(path, reads); });
}

void SerialOutputRouter::close_all() {
  for (auto& entry : fastq_outputs_) entry.second->writer().close();
  for (auto& entry : tolp_outputs_) entry.second->writer->writer().close();
}

void SerialOutputRouter::finish() {
  if (done_) return;
  end_block();
  for (auto& entry : tolp_outputs_) encode_pending(*entry.second);
  for (bool pending = true; pending;) {
    pending = false;
    for (auto& entry : fastq_outputs_) {
      IWriter& writer = entry.second->writer();
      if (writer.has_pending()) {
        writer.flush();
        pending = true;
      }
    }
  }
  close_all();
  for (auto& entry : fastq_outputs_) entry.second->writer().commit();
  for (auto& entry : tolp_outputs_) entry.second->writer->writer().commit();
  done_ = true;
}

void SerialOutputRouter::cleanup_outputs() {
  if (done_) return;
  done_ = true;
  for (auto& entry : fastq_outputs_) remove_fastq_output(*entry.second, entry.first);
  for (auto& entry : tolp_outputs_) {
    entry.second->pending.clear();
    remove_block_output(*entry.second->writer, entry.first);
  }
}

}  // namespace tolp_internal

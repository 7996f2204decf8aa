#include "engine/serial_router.h"

#include "core/path_format.h"
#include "engine/failed_outputs.h"
#include "core/sequence.h"

namespace tolp_internal {

bool is_block_format_path(const std::string& path) { return is_block_format(format_of(path)); }

int fastq_output_level(const std::string& path, const tolp::TolpRunConfig& config) {
  switch (format_of(path)) {
    case PathFormat::fastq_gzip:
      return config.gzip_compress_level;
    case PathFormat::fastq_zstd:
      return config.zstd_compress_level;
    default:
      return 1;
  }
}

SerialOutputRouter::SerialOutputRouter(const tolp::TolpRunConfig* config, MemStore& store,
                                       const std::vector<std::string>& inputs,
                                       const std::vector<NamedOutput>& named)
    : config_(config), store_(store), input_paths_(inputs), input_files_(inputs) {
  for (const NamedOutput& output : named) identities_.claim(output);
  try {
    for (const NamedOutput& output : named) open(output.path);
  } catch (...) {
    cleanup_outputs();
    throw;
  }
}

void SerialOutputRouter::open(const std::string& path) {
  if (is_block_format_path(path))
    get_tolp_sink(path);
  else
    get_fastq_writer(path);
}

// A run that neither finished nor cleaned up failed on the way.
SerialOutputRouter::~SerialOutputRouter() { cleanup_outputs(); }

FastqWriter& SerialOutputRouter::get_fastq_writer(const std::string& path) {
  auto found = fastq_outputs_.find(path);
  if (found != fastq_outputs_.end()) return *found->second;
  input_files_.refuse_as_output(path);
  identities_.claim(path);
  auto writer = std::make_unique<FastqWriter>(path, fastq_output_level(path, *config_));
  FastqWriter& ref = *writer;
  fastq_outputs_.emplace(path, std::move(writer));
  return ref;
}

SerialTolpSink& SerialOutputRouter::get_tolp_sink(const std::string& path) {
  auto found = tolp_outputs_.find(path);
  if (found != tolp_outputs_.end()) return *found->second;
  auto sink = std::make_unique<SerialTolpSink>();
  identities_.claim(path);
  if (is_mem_key(path)) {
    refuse_mem_input_as_output(input_paths_, path);
    sink->writer = std::make_unique<ContainerWriter>(path, store_);
  } else {
    input_files_.refuse_as_output(path);
    sink->writer = std::make_unique<ContainerWriter>(path);
  }
  SerialTolpSink& ref = *sink;
  tolp_outputs_.emplace(path, std::move(sink));
  return ref;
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

#include "engine/serial_router.h"

#include "core/sequence.h"

namespace tolp_internal {

int fastq_output_level(const std::string& path, const tolp::TolpRunConfig& config) {
  if (tolp::ends_with(path, ".gz")) return config.gzip_compress_level;
  if (tolp::ends_with(path, ".zst")) return config.zstd_compress_level;
  return 1;
}

SerialOutputRouter::SerialOutputRouter(const tolp::TolpRunConfig* config, const InputFiles* inputs)
    : config_(config), inputs_(inputs) {}

SerialOutputRouter::~SerialOutputRouter() {
  if (done_) return;
  try {
    close_all();
  } catch (...) {
  }
}

MultiWriter& SerialOutputRouter::get_fastq_writer(const std::string& path) {
  auto found = fastq_outputs_.find(path);
  if (found != fastq_outputs_.end()) return *found->second;
  if (inputs_) inputs_->refuse_as_output(path);
  auto writer = std::make_unique<MultiWriter>(path, fastq_output_level(path, *config_));
  MultiWriter& ref = *writer;
  fastq_outputs_.emplace(path, std::move(writer));
  return ref;
}

void SerialOutputRouter::write_processed(const std::shared_ptr<ProcessedBlock>& block) {
  if (!block) return;
  for (const auto& entry : block->outputs) {
    if (entry.second.empty()) continue;
    get_fastq_writer(entry.first).write_block(entry.second);
  }
}

void SerialOutputRouter::close_all() {
  for (auto& entry : fastq_outputs_) entry.second->writer().close();
}

void SerialOutputRouter::finish() {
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
  if (done_) return;
  close_all();
  done_ = true;
}

void SerialOutputRouter::cleanup_outputs() {
  if (done_) return;
  done_ = true;
  for (auto& entry : fastq_outputs_) {
    try {
      entry.second->writer().close();
    } catch (...) {
    }
    remove_output_file(entry.first);
  }
}

}  // namespace tolp_internal

// The serial engine's open outputs: one writer per path, opened on the
// first reads routed to it, owned until the run ends.
#ifndef TOLP_ENGINE_SERIAL_ROUTER_H
#define TOLP_ENGINE_SERIAL_ROUTER_H

#include <memory>
#include <string>
#include <unordered_map>

#include "core/read.h"
#include "engine/blocks.h"
#include "engine/output_files.h"
#include "io/multi_writer.h"

namespace tolp_internal {

class SerialOutputRouter {
 public:
  SerialOutputRouter(const tolp::TolpRunConfig* config, const InputFiles* inputs);
  ~SerialOutputRouter();
  SerialOutputRouter(const SerialOutputRouter&) = delete;
  SerialOutputRouter& operator=(const SerialOutputRouter&) = delete;

  MultiWriter& get_fastq_writer(const std::string& path);
  void write_processed(const std::shared_ptr<ProcessedBlock>& block);
  // Flushes and closes every output; the files stay.
  void finish();
  // Closes and deletes every output of a failed run; never throws.
  void cleanup_outputs();

 private:
  void close_all();

  const tolp::TolpRunConfig* config_;
  const InputFiles* inputs_;
  std::unordered_map<std::string, std::unique_ptr<MultiWriter>> fastq_outputs_;
  bool done_ = false;
};

// Level of a FASTQ output path: gzip or zstd level by suffix, else 1.
int fastq_output_level(const std::string& path, const tolp::TolpRunConfig& config);

}  // namespace tolp_internal

#endif

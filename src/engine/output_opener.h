// Opening one output the way every engine does: after the checks that it
// is none of the run's inputs (a file or a .mem key) and no other output
// under another spelling, with the writer its path calls for.
#ifndef TOLP_ENGINE_OUTPUT_OPENER_H
#define TOLP_ENGINE_OUTPUT_OPENER_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "container/container_writer.h"
#include "container/mem_store.h"
#include "core/read.h"
#include "engine/output_files.h"
#include "io/fastq_writer.h"

namespace tolp_internal {

// Exactly one of the two is set.
struct OpenedOutput {
  std::unique_ptr<FastqWriter> fastq;          // FASTQ, plain or compressed, or BAM
  std::unique_ptr<ContainerWriter> container;  // .tolp file or .mem key
};

class OutputOpener {
 public:
  // `without_qualities`: the inputs whose readers have no qualities
  // (RunInputs: FASTA by name or by content), refused by every output
  // that keeps qualities.
  OutputOpener(const tolp::TolpRunConfig& config, MemStore& store,
               const std::vector<std::string>& inputs,
               const std::vector<std::string>& without_qualities);

  // Claims the outputs a call names, all before any is opened.
  void claim(const std::vector<NamedOutput>& named);
  // Checks `path` (claiming it, unless a named output did) and opens it.
  OpenedOutput open(const std::string& path);

 private:
  const tolp::TolpRunConfig& config_;
  MemStore& store_;
  const std::vector<std::string> input_paths_;
  const std::vector<std::string> without_qualities_;
  const InputFiles input_files_;
  OutputIdentities identities_;
  // How often each named output is named: a BAM output named once per mate
  // holds pairs.
  std::unordered_map<std::string, unsigned> mentions_;
};

// Level of a FASTQ or BAM output path: the gzip level for gzip and BAM,
// the zstd level for Zstandard, else 1.
int fastq_output_level(const std::string& path, const tolp::TolpRunConfig& config);

}  // namespace tolp_internal

#endif

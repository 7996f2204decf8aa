#include "engine/output_opener.h"

#include "core/errors.h"
#include "core/path_format.h"

namespace tolp_internal {

int fastq_output_level(const std::string& path, const tolp::TolpRunConfig& config) {
  // BAM is BGZF, the gzip of FASTQ outputs.
  if (format_of(path) == PathFormat::bam) return config.gzip_compress_level;
  switch (text_compression_of(format_of(path))) {
    case TextCompression::gzip:
      return config.gzip_compress_level;
    case TextCompression::zstd:
      return config.zstd_compress_level;
    case TextCompression::none:
      break;
  }
  return 1;
}

OutputOpener::OutputOpener(const tolp::TolpRunConfig& config, MemStore& store,
                           const std::vector<std::string>& inputs,
                           const std::vector<std::string>& without_qualities)
    : config_(config),
      store_(store),
      input_paths_(inputs),
      without_qualities_(without_qualities),
      input_files_(inputs) {}

void OutputOpener::claim(const std::vector<NamedOutput>& named) {
  for (const NamedOutput& output : named) {
    identities_.claim(output);
    ++mentions_[output.path];
  }
}

OpenedOutput OutputOpener::open(const std::string& path) {
  identities_.claim(path);
  // A FASTA read has no quality, so only a FASTA output can hold it. The
  // inputs without qualities are known from their readers, FASTA by name
  // and FASTA streams by content alike.
  if (!is_fasta_path(path) && !without_qualities_.empty())
    refuse_missing_qualities("writing " + path, without_qualities_.front());
  OpenedOutput opened;
  if (is_mem_key(path)) {
    refuse_mem_input_as_output(input_paths_, path);
    opened.container = std::make_unique<ContainerWriter>(path, store_);
    return opened;
  }
  input_files_.refuse_as_output(path);
  const PathFormat format = format_of(path);
  if (format == PathFormat::sam || format == PathFormat::cram)
    throw ArgumentError("SAM and CRAM outputs are not written yet (BAM is): " + path);
  if (is_block_format(format)) {
    opened.container = std::make_unique<ContainerWriter>(path);
    return opened;
  }
  // A path named once per mate gets each template's reads in turn.
  const auto mentions = mentions_.find(path);
  const unsigned segments = mentions == mentions_.end() ? 1 : mentions->second;
  opened.fastq = std::make_unique<FastqWriter>(path, fastq_output_level(path, config_), segments);
  return opened;
}

}  // namespace tolp_internal

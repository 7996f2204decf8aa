#include "engine/failed_outputs.h"

#include "core/path_format.h"
#include "core/sequence.h"
#include "engine/output_files.h"

namespace tolp_internal {

void remove_fastq_output(MultiWriter& writer, const std::string& path) noexcept {
  try {
    writer->close();
  } catch (...) {
  }
  remove_output_file(path);
}

void remove_block_output(TolpfMultiWriter& writer, const std::string& path) noexcept {
  if (is_mem_key(path)) {
    writer.rollback_mem_key();
    return;
  }
  try {
    writer->close();
  } catch (...) {
  }
  remove_output_file(path);
}

}  // namespace tolp_internal

/*
 * Undoes a failed output through its own writer; the path alone decides between rolling back and
 * discarding a container.
 */
#include "engine/failed_outputs.h"

#include "core/path_format.h"

namespace tolp_internal {

void remove_fastq_output(FastqWriter& writer, const std::string&) noexcept { writer->discard(); }

void remove_block_output(ContainerWriter& writer, const std::string& path) noexcept {
  if (is_mem_key(path)) {
    writer.rollback_mem_key();
    return;
  }
  writer->discard();
}

}  // namespace tolp_internal

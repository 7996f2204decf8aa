// Removal of one output of a failed run, shared by the engines: close it
// without reporting anything and delete what the run made (the file under
// its final name, if any, stays as it was).
#ifndef TOLP_ENGINE_FAILED_OUTPUTS_H
#define TOLP_ENGINE_FAILED_OUTPUTS_H

#include <string>

#include "container/container_writer.h"
#include "io/fastq_writer.h"

namespace tolp_internal {

// Closes the writer and deletes its temporary file.
void remove_fastq_output(FastqWriter& writer, const std::string& path) noexcept;

// A .mem key goes back to the blocks it held before the run (erased when
// the run created it); a .tolp file is closed and deleted.
void remove_block_output(ContainerWriter& writer, const std::string& path) noexcept;

}  // namespace tolp_internal

#endif

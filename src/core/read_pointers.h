// Reads gathered by address for one piece of output, wherever they live
// (an input block, a kernel's own reads): the reads are never copied to
// be written.
#ifndef TOLP_CORE_READ_POINTERS_H
#define TOLP_CORE_READ_POINTERS_H

#include <vector>

#include "core/read.h"

namespace tolp_internal {

using ReadPointers = std::vector<const tolp::Read*>;

}  // namespace tolp_internal

#endif

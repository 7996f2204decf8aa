// Mates kept in step. A run that reads two or more inputs as mates (R1,
// R2, index reads, ...) fails with a FormatError at the first record whose
// names disagree, and at its end when one input held fewer records than
// another, instead of pairing reads that do not belong together. Mates
// dealt from one interleaved input (engine/shared_readings.h) are checked
// the same way; an odd number of records there fails as the input is read.
//
// An operation turns both checks on by running through
// run_operation_on_mates; the two halves are also here on their own for
// runs that are not started through run_operation.
#ifndef TOLP_OPS_MATE_CHECK_H
#define TOLP_OPS_MATE_CHECK_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/read.h"
#include "engine/block_kernel.h"
#include "engine/output_files.h"

namespace tolp_internal {

// The part of a read name that mates share: the name up to its first
// space or tab (the comment, such as Casava's "1:N:0:ACGT"), without a
// trailing "/1" or "/2". A view into `name`.
std::string_view mate_key(std::string_view name);

// Whether two reads' names make them mates: their mate keys are equal.
// Compares in place, most of the names eight bytes at a time.
bool mate_names_agree(std::string_view first, std::string_view second);

// `kernel` behind the name check of every batch: each read's name must
// agree with the one of the first input. A range with a batch that
// disagrees gives `kernel` nothing and defers a FormatError naming the
// 1-based record, both names and both `inputs`, so that the run fails at
// the first such record in input order whatever the thread count.
// Compares in place: no allocation per read.
BlockKernel checking_mate_names(BlockKernel kernel, std::vector<std::string> inputs);

// Throws a FormatError when the inputs gave different numbers of
// `records` (one count per input), naming the first input that ended, the
// record it lacks and an input that goes on.
void check_mate_counts(const std::vector<std::string>& inputs,
                       const std::vector<uint64_t>& records);

// run_operation with the inputs checked as mates (names per record, and
// counts before the outputs are committed) when `check_pairs` is set and
// there are two inputs or more; otherwise run_operation as it is, where
// unequal counts give only the excess-read notice.
void run_operation_on_mates(const std::vector<std::string>& inputs,
                            const std::vector<NamedOutput>& outputs, BlockKernel kernel,
                            int threads, const tolp::TolpRunConfig& config, bool check_pairs);

}  // namespace tolp_internal

#endif

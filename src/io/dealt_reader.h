// One input whose records belong to several slots in turn, as an
// interleaved FASTQ holds R1, R2, R1, R2, ...: the input is read once and
// record r goes to view r % ways. Each view is an IReader of its own, so a
// run reads it like a file of its own, side by side with the others.
//
// The views share one reader behind a mutex, so they may be read from
// different threads. Whichever view asks first reads `ways` records for
// each one it wants and keeps the others' records for them; a view that
// lags behind finds its records waiting. The waiting records are exactly
// what the lagging view is behind by, which its engine bounds: the serial
// engine reads every input a piece at a time, the parallel graph keeps a
// few blocks of every input in flight.
//
// An input that ends inside a group of `ways` records (an odd number of
// records for two) fails: its last records have no mates. So does a view
// that goes on after the input failed, with the same fault.
#ifndef TOLP_IO_DEALT_READER_H
#define TOLP_IO_DEALT_READER_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "io/input_reader.h"

namespace tolp_internal {

// The `ways` views (at least 2) of `input`, opened from `path`, in slot
// order.
std::vector<InputReader> deal_records(InputReader input, const std::string& path, size_t ways);

}  // namespace tolp_internal

#endif

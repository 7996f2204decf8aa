// Which inputs of a run are read from one reading of their file. Side by
// side, a path named several times in a row is one input holding the
// records of those slots in turn (an interleaved FASTQ: R1, R2, R1, ...,
// for a path named twice): it is opened once and its records are dealt
// to the slots (io/dealt_reader.h), which makes standard input work as
// well as a file. One after another (concatenation), every path is read
// in full where it is named, so a file named twice is copied twice.
#ifndef TOLP_ENGINE_SHARED_READINGS_H
#define TOLP_ENGINE_SHARED_READINGS_H

#include <cstddef>
#include <string>
#include <vector>

#include "engine/input_order.h"

namespace tolp_internal {

// For each input, the first input of the reading it comes from: itself
// unless it names the same path as the input before it, side by side.
std::vector<size_t> first_of_reading(const std::vector<std::string>& inputs,
                                     InputOrder order = InputOrder::side_by_side);

}  // namespace tolp_internal

#endif

// R functions as kernels: a joined block becomes a list of data frames for
// the user's function, and its result becomes a processed block. Every
// function here creates or reads R objects, so all of them run on R's main
// thread only.
#ifndef TOLP_R_R_KERNEL_H
#define TOLP_R_R_KERNEL_H

#include <Rcpp.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/block_kernel.h"

namespace tolp_internal {

struct RKernelInput {
  Rcpp::List reads;            // read1, read2, ...: data frames name/seq/qual
  Rcpp::NumericVector positions;  // 0-based read positions of the rows
  uint64_t block_index = 0;
};

// The block's rows, their positions counted from `first_index`, the
// run index of its first batch.
RKernelInput r_kernel_build_input(const JoinedBlock& joined, uint64_t first_index,
                                  uint64_t max_reads);

// Calls kernel(reads, positions) in the global environment. An R error
// leaves as Rcpp's long-jump exception, so native clean-up runs before R
// continues with that error.
std::shared_ptr<RoutedBlock> r_kernel_call(const JoinedBlock& joined, Rcpp::Function& kernel,
                                              uint64_t first_index, uint64_t max_reads);

std::shared_ptr<RoutedBlock> r_kernel_result_to_routed(SEXP result, uint64_t block_index);
std::vector<tolp::Read> r_kernel_dataframe_to_reads(SEXP element, const std::string& output);
Rcpp::CharacterVector r_kernel_read_column(const Rcpp::DataFrame& df, const char* column,
                                           const std::string& output);

}  // namespace tolp_internal

#endif

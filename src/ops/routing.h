// Operations that move reads unchanged: convert, chunk, slice, downsample
// and wait. Each checks its arguments, then runs one kernel.
#ifndef TOLP_OPS_ROUTING_H
#define TOLP_OPS_ROUTING_H

#include <string>
#include <vector>

// The checks the operations run first, for front ends that check arguments
// before doing anything else; each throws an ArgumentError (core/errors.h)
// with the operation's message.
void check_chunk_size(double chunk_size);
void check_downsample_arguments(const std::vector<std::string>& input,
                                const std::vector<std::string>& output, double amount);

void run_tolp_convert(std::vector<std::string> input, const std::vector<std::string>& output,
                       int threads);
void run_tolp_chunk(std::vector<std::string> input, const std::vector<std::string>& output,
                     const std::string& output_suffix, double chunk_size, int threads);
void run_tolp_slice(std::vector<std::string> input, const std::vector<std::string>& output,
                     unsigned long long head, const std::vector<unsigned long long>& indices,
                     int threads);
void run_tolp_downsample(std::vector<std::string> input, const std::vector<std::string>& output,
                          double amount, int threads);
void run_tolp_wait(std::vector<std::string> input, const std::vector<std::string>& output,
                    int sleep_ms, int threads);

#endif

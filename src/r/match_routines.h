// Entry functions of the matching family that take or build R values; the
// R-free work behind them is in src/ops and src/match.
#ifndef TOLP_R_MATCH_ROUTINES_H
#define TOLP_R_MATCH_ROUTINES_H

#include <Rcpp.h>

#include <string>
#include <vector>

Rcpp::DataFrame rcpp_tolp_count_barcodes(const std::vector<std::string>& input,
                                         const std::vector<std::string>& barcodes,
                                         int max_distance, bool search_reverse_complement,
                                         int threads);

Rcpp::DataFrame rcpp_tolp_trim_adapters(const std::vector<std::string>& input,
                                        const std::vector<std::string>& output,
                                        const std::vector<std::string>& adapters,
                                        int max_distance, bool discard_untrimmed, int threads);

Rcpp::DataFrame rcpp_tolp_align(Rcpp::CharacterVector query, Rcpp::CharacterVector target,
                                int max_distance, std::string wildcard, std::string boundary,
                                std::string distance_metric);

#endif

// The .Call routines and the entry functions that live in the R layer.
#ifndef TOLP_R_ROUTINES_H
#define TOLP_R_ROUTINES_H

#include <Rinternals.h>

#include <string>

// Takes converted C++ values and returns the int from tolp_options unchanged; the .Call wrapper
// below does the conversion and wraps that int for R.
int rcpp_tolp_options(const std::string& name, int value, bool set);
void loaded_in_fork_child(bool flag);

// The check_pairs argument of the routines that take it; the published
// routines, which have none, pass nullptr and keep the mate check off.
// Call inside call_guarded: a value that is not a flag throws.
bool check_pairs_argument(SEXP value);

extern "C" {
// C linkage keeps these names unmangled, so each symbol can be looked up by its plain name. It
// also rules out overloads: a variant needs a name of its own, and a definition whose parameters
// differ from its declaration here does not compile. Arguments are positional, so the R call must
// match in both order and count.
SEXP _tolp_rcpp_tolp_options(SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_downsample(SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_slice(SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_convert(SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_run_r(SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_loaded_in_fork_child(SEXP);
SEXP _tolp_rcpp_tolp_chunk(SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_concat(SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_quality_filter(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_merge_pairs(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_summary(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_count_barcodes(SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_demux(SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_trim_adapters(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_align(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_wait(SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_mem_list();
SEXP _tolp_rcpp_tolp_mem_remove(SEXP);
SEXP _tolp_tolp_fifo_supported();
SEXP _tolp_rcpp_tolp_quality_filter_counted(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_demux_counted(SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_preprocess(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP,
                                SEXP);
SEXP _tolp_rcpp_tolp_summary_detail(SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_preprocess_run(SEXP, SEXP, SEXP, SEXP, SEXP);
// Same four arguments as _tolp_rcpp_tolp_summary_detail; both forward to one helper and differ
// only in the flag they pass it.
SEXP _tolp_rcpp_tolp_summary_detail_sequences(SEXP, SEXP, SEXP, SEXP);
// Seven arguments where _tolp_rcpp_tolp_quality_filter has six. The longer form has its own name,
// so calls to the shorter one keep working.
SEXP _tolp_rcpp_tolp_quality_filter_checked(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_demux_checked(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_merge_pairs_checked(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP,
                                         SEXP);
SEXP _tolp_rcpp_tolp_summary_checked(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_check_side_files(SEXP, SEXP, SEXP);
// Paths and contents are matched by index, and unequal lengths throw before the first file is
// written.
SEXP _tolp_rcpp_tolp_write_side_files(SEXP, SEXP);
// A .mem key whose removal throws is skipped, and the remaining outputs are still processed.
SEXP _tolp_rcpp_tolp_remove_outputs(SEXP);
SEXP _tolp_rcpp_json_scalars(SEXP);
SEXP _tolp_rcpp_tolp_qc_limits(SEXP);
SEXP _tolp_rcpp_tolp_qc_flags(SEXP, SEXP);
SEXP _tolp_rcpp_tolp_detailed_summary(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP _tolp_rcpp_tolp_sample_sheet(SEXP, SEXP, SEXP);
}

#endif

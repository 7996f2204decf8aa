// Library initialisation: the .Call table and the C-callables that other
// packages fetch with R_GetCCallable("tolp", ...).
// Engine headers first: R's headers define macros (length, error, ...)
// that would clash with the C++ standard library.
#include "core/options.h"
#include "engine/concat.h"
#include "engine/run.h"
#include "r/run_host.h"
#include "match/matchers.h"
#include "r/edlib_bridge.h"
#include "r/routines.h"

#define R_NO_REMAP
#include <R.h>
#include <R_ext/Rdynload.h>
#include <Rinternals.h>

namespace {

// Takes a function of whatever signature and gives it the one pointer type that R's registration
// tables hold. The signature is lost on the way, so nothing at compile time ties a routine to the
// argument count written beside it in call_entries.
template <typename F>
DL_FUNC as_dl_func(F* function) {
  // A function pointer converted this way may only be called after it is cast back to its real
  // type.
  return reinterpret_cast<DL_FUNC>(function);
}

// Kept in the published order; routines join the table as their
// operations are built.
const R_CallMethodDef call_entries[] = {
    {"_tolp_rcpp_tolp_options", as_dl_func(&_tolp_rcpp_tolp_options), 3},
    {"_tolp_rcpp_tolp_downsample", as_dl_func(&_tolp_rcpp_tolp_downsample), 4},
    {"_tolp_rcpp_tolp_slice", as_dl_func(&_tolp_rcpp_tolp_slice), 5},
    {"_tolp_rcpp_tolp_convert", as_dl_func(&_tolp_rcpp_tolp_convert), 3},
    {"_tolp_rcpp_tolp_run_r", as_dl_func(&_tolp_rcpp_tolp_run_r), 4},
    {"_tolp_loaded_in_fork_child", as_dl_func(&_tolp_loaded_in_fork_child), 1},
    {"_tolp_rcpp_tolp_chunk", as_dl_func(&_tolp_rcpp_tolp_chunk), 5},
    {"_tolp_rcpp_tolp_concat", as_dl_func(&_tolp_rcpp_tolp_concat), 3},
    {"_tolp_rcpp_tolp_count_barcodes", as_dl_func(&_tolp_rcpp_tolp_count_barcodes), 5},
    {"_tolp_rcpp_tolp_demux", as_dl_func(&_tolp_rcpp_tolp_demux), 5},
    {"_tolp_rcpp_tolp_quality_filter", as_dl_func(&_tolp_rcpp_tolp_quality_filter), 6},
    {"_tolp_rcpp_tolp_merge_pairs", as_dl_func(&_tolp_rcpp_tolp_merge_pairs), 9},
    {"_tolp_rcpp_tolp_trim_adapters", as_dl_func(&_tolp_rcpp_tolp_trim_adapters), 6},
    {"_tolp_rcpp_tolp_summary", as_dl_func(&_tolp_rcpp_tolp_summary), 6},
    {"_tolp_rcpp_tolp_align", as_dl_func(&_tolp_rcpp_tolp_align), 6},
    {"_tolp_rcpp_tolp_wait", as_dl_func(&_tolp_rcpp_tolp_wait), 4},
    {"_tolp_rcpp_tolp_mem_list", as_dl_func(&_tolp_rcpp_tolp_mem_list), 0},
    {"_tolp_rcpp_tolp_mem_remove", as_dl_func(&_tolp_rcpp_tolp_mem_remove), 1},
    {"_tolp_tolp_fifo_supported", as_dl_func(&_tolp_tolp_fifo_supported), 0},
    {"_tolp_rcpp_tolp_quality_filter_counted",
     as_dl_func(&_tolp_rcpp_tolp_quality_filter_counted), 6},
    {"_tolp_rcpp_tolp_demux_counted", as_dl_func(&_tolp_rcpp_tolp_demux_counted), 5},
    {"_tolp_rcpp_tolp_preprocess", as_dl_func(&_tolp_rcpp_tolp_preprocess), 12},
    {"_tolp_rcpp_tolp_summary_detail", as_dl_func(&_tolp_rcpp_tolp_summary_detail), 4},
    {"_tolp_rcpp_tolp_summary_detail_sequences",
     as_dl_func(&_tolp_rcpp_tolp_summary_detail_sequences), 4},
    {"_tolp_rcpp_tolp_quality_filter_checked",
     as_dl_func(&_tolp_rcpp_tolp_quality_filter_checked), 7},
    {"_tolp_rcpp_tolp_demux_checked", as_dl_func(&_tolp_rcpp_tolp_demux_checked), 6},
    {"_tolp_rcpp_tolp_merge_pairs_checked", as_dl_func(&_tolp_rcpp_tolp_merge_pairs_checked), 10},
    {"_tolp_rcpp_tolp_summary_checked", as_dl_func(&_tolp_rcpp_tolp_summary_checked), 7},
    {"_tolp_rcpp_tolp_preprocess_run", as_dl_func(&_tolp_rcpp_tolp_preprocess_run), 5},
    {"_tolp_rcpp_tolp_check_side_files", as_dl_func(&_tolp_rcpp_tolp_check_side_files), 3},
    {"_tolp_rcpp_tolp_write_side_files", as_dl_func(&_tolp_rcpp_tolp_write_side_files), 2},
    {"_tolp_rcpp_tolp_remove_outputs", as_dl_func(&_tolp_rcpp_tolp_remove_outputs), 1},
    {"_tolp_rcpp_json_scalars", as_dl_func(&_tolp_rcpp_json_scalars), 1},
    {"_tolp_rcpp_tolp_qc_limits", as_dl_func(&_tolp_rcpp_tolp_qc_limits), 1},
    {"_tolp_rcpp_tolp_qc_flags", as_dl_func(&_tolp_rcpp_tolp_qc_flags), 2},
    {"_tolp_rcpp_tolp_detailed_summary", as_dl_func(&_tolp_rcpp_tolp_detailed_summary), 7},
    {"_tolp_rcpp_tolp_sample_sheet", as_dl_func(&_tolp_rcpp_tolp_sample_sheet), 3},
    {nullptr, nullptr, 0}};

}  // namespace

// Publishes the engine's entry points to the compiled code of other packages, which ask for them
// by package and function name and cast the result to the signature they expect. No compiler
// checks that cast: changing the parameters of one of these functions breaks its callers at run
// time, not when they are built. The DllInfo is left unnamed because registration goes by the
// package name alone.
void tolp_export_functions(DllInfo*) {
  // The quoted name is the lookup key. A C++ function can be renamed freely as long as its string
  // stays the same.
  R_RegisterCCallable("tolp", "tolp_run", as_dl_func(&tolp_run));
  R_RegisterCCallable("tolp", "tolp_concat", as_dl_func(&tolp_concat));
  R_RegisterCCallable("tolp", "tolp_options", as_dl_func(&tolp_options));
  R_RegisterCCallable("tolp", "tolp_hm_starts", as_dl_func(&tolp_hm_starts));
  R_RegisterCCallable("tolp", "tolp_hm_contains", as_dl_func(&tolp_hm_contains));
  R_RegisterCCallable("tolp", "tolp_hm_global", as_dl_func(&tolp_hm_global));
  R_RegisterCCallable("tolp", "tolp_lv_starts", as_dl_func(&tolp_lv_starts));
  R_RegisterCCallable("tolp", "tolp_lv_contains", as_dl_func(&tolp_lv_contains));
  R_RegisterCCallable("tolp", "tolp_lv_global", as_dl_func(&tolp_lv_global));
}

// R looks for a function called R_init_ plus the library's name when it loads the library, so both
// this name and the C linkage are needed for it to run at all.
extern "C" void R_init_tolp(DllInfo* dll) {
  // The tables go by position: .C, .Call, .Fortran, .External; only .Call is used. R reads rows
  // until it meets a null name, so the empty row must stay last. It also compares each row's
  // number with the arguments of a call, so a routine that gains a parameter needs a new count.
  R_registerRoutines(dll, nullptr, call_entries, nullptr, nullptr);
  // With dynamic lookup off, .Call finds this library's routines only through the table: one left
  // out of call_entries cannot be called by name, even if its symbol is exported.
  R_useDynamicSymbols(dll, FALSE);
  // Set before the callables are published, so that no other package can fetch one from here while
  // the aligner is still missing.
  tolp_internal::install_levenshtein_aligner(tolp_internal::edlibr_aligner());
  tolp_export_functions(dll);
}

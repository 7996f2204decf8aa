// Library initialisation: the .Call table and the C-callables that other
// packages fetch with R_GetCCallable("tolp", ...).
#include <R.h>
#include <R_ext/Rdynload.h>
#include <Rinternals.h>

#include "core/options.h"
#include "engine/run.h"
#include "r/routines.h"

namespace {

template <typename F>
DL_FUNC as_dl_func(F* function) {
  return reinterpret_cast<DL_FUNC>(function);
}

// Kept in the published order; routines join the table as their
// operations are built.
const R_CallMethodDef call_entries[] = {
    {"_tolp_rcpp_tolp_options", as_dl_func(&_tolp_rcpp_tolp_options), 3},
    {"_tolp_rcpp_tolp_downsample", as_dl_func(&_tolp_rcpp_tolp_downsample), 4},
    {"_tolp_rcpp_tolp_slice", as_dl_func(&_tolp_rcpp_tolp_slice), 5},
    {"_tolp_rcpp_tolp_convert", as_dl_func(&_tolp_rcpp_tolp_convert), 3},
    {"_tolp_loaded_in_fork_child", as_dl_func(&_tolp_loaded_in_fork_child), 1},
    {"_tolp_rcpp_tolp_chunk", as_dl_func(&_tolp_rcpp_tolp_chunk), 5},
    {"_tolp_rcpp_tolp_wait", as_dl_func(&_tolp_rcpp_tolp_wait), 4},
    {"_tolp_tolp_fifo_supported", as_dl_func(&_tolp_tolp_fifo_supported), 0},
    {nullptr, nullptr, 0}};

}  // namespace

void tolp_export_functions(DllInfo*) {
  R_RegisterCCallable("tolp", "tolp_run", as_dl_func(&tolp_run));
  R_RegisterCCallable("tolp", "tolp_options", as_dl_func(&tolp_options));
}

extern "C" void R_init_tolp(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, call_entries, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
  tolp_export_functions(dll);
}

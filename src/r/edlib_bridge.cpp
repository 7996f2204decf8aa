// The aligner of the Levenshtein matchers in the package: edlib's routines
// as registered by the R package edlibR. Each routine is looked up on its
// first call and cached for the life of the process.
#include <Rcpp.h>
#include <R_ext/Rdynload.h>

#include "r/edlib_bridge.h"

namespace tolp_internal {

namespace {

// R_GetCCallable raises an R error when edlibR or the routine is missing.
// Inside unwindProtect that error unwinds as a C++ exception, so a static
// being initialised is abandoned cleanly and the error reaches R unchanged.
template <typename Function>
Function edlibr_routine(const char* name) {
  DL_FUNC routine = nullptr;
  Rcpp::unwindProtect([&]() -> SEXP {
    routine = R_GetCCallable("edlibR", name);
    return R_NilValue;
  });
  return reinterpret_cast<Function>(routine);
}

}  // namespace

EdlibAlignConfig edlib_new_align_config(int k, EdlibAlignMode mode, EdlibAlignTask task,
                                        const EdlibEqualityPair* additional_equalities,
                                        int additional_equalities_length) {
  using Function = EdlibAlignConfig (*)(int, EdlibAlignMode, EdlibAlignTask,
                                        const EdlibEqualityPair*, int);
  static const Function routine = edlibr_routine<Function>("edlibNewAlignConfig");
  return routine(k, mode, task, additional_equalities, additional_equalities_length);
}

EdlibAlignResult edlib_align(const char* query, int query_length, const char* target,
                             int target_length, const EdlibAlignConfig config) {
  using Function = EdlibAlignResult (*)(const char*, int, const char*, int, const EdlibAlignConfig);
  static const Function routine = edlibr_routine<Function>("edlibAlign");
  return routine(query, query_length, target, target_length, config);
}

void edlib_free_align_result(EdlibAlignResult result) {
  using Function = void (*)(EdlibAlignResult);
  static const Function routine = edlibr_routine<Function>("edlibFreeAlignResult");
  routine(result);
}

const Aligner& edlibr_aligner() {
  static const Aligner aligner{edlib_new_align_config, edlib_align, edlib_free_align_result};
  return aligner;
}

}  // namespace tolp_internal

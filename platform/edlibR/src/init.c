/* Makes libedlib's alignment entry points available to other packages:
 *   R_GetCCallable("edlibR", "edlibNewAlignConfig") and so on. The
 * registered routines are libedlib's own, so their signatures are exactly
 * those of <edlib.h>. The package has no .Call routines of its own. */
#include <R.h>
#include <R_ext/Rdynload.h>
#include <Rinternals.h>
#include <edlib.h>

void R_init_edlibR(DllInfo *dll) {
  R_registerRoutines(dll, NULL, NULL, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
  R_RegisterCCallable("edlibR", "edlibNewAlignConfig", (DL_FUNC) &edlibNewAlignConfig);
  R_RegisterCCallable("edlibR", "edlibAlign", (DL_FUNC) &edlibAlign);
  R_RegisterCCallable("edlibR", "edlibFreeAlignResult", (DL_FUNC) &edlibFreeAlignResult);
}

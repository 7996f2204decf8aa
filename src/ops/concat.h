// The concatenation operation as R calls it.
#ifndef TOLP_OPS_CONCAT_H
#define TOLP_OPS_CONCAT_H

#include <string>
#include <vector>

// Concatenates `input` into `output` with the current options; `output` is
// checked before the inputs.
void run_tolp_concat(const std::vector<std::string>& input, const std::string& output,
                      int threads);

#endif

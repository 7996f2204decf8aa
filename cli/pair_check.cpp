/*
 * Registers --no-check-pairs; its callback keeps a reference to `check_pairs`, so that variable
 * must live until parsing is done.
 */
#include "pair_check.h"

namespace tolp_cli {

void add_pair_check_option(CLI::App& command, bool& check_pairs) {
  check_pairs = true;
  command.add_flag_callback(
      "--no-check-pairs", [&check_pairs] { check_pairs = false; },
      "Pair reads by position only: no check that mates' names agree (apart from /1, /2 and the "
      "comment) and that every input holds as many records");
}

}  // namespace tolp_cli

// How the inputs of a run make blocks, in either engine.
#ifndef TOLP_ENGINE_INPUT_ORDER_H
#define TOLP_ENGINE_INPUT_ORDER_H

namespace tolp_internal {

// Side by side: block b of every input joined into one, batch j holding
// read j of each. One after another: one stream of single-input blocks
// (concatenation); a block never mixes two inputs, so an input's last
// block may be short.
enum class InputOrder { side_by_side, one_after_another };

}  // namespace tolp_internal

#endif

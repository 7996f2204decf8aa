#include "core/options.h"

#include <cstdint>
#include <stdexcept>

namespace {

struct OptionStore {
  uint64_t blocksize = 65535;
  int tolp_compress_level = 3;
  int zstd_compress_level = 3;
  int gzip_compress_level = 6;
};

OptionStore& store() {
  static OptionStore options;
  return options;
}

// Swaps in `value` when asked to and it lies in [lo, hi]; returns the old value.
template <typename T>
int read_or_set(T& slot, int value, bool set, int lo, int hi, const char* range_message) {
  const int old = static_cast<int>(slot);
  if (!set) return old;
  if (value < lo || value > hi) throw std::runtime_error(range_message);
  slot = static_cast<T>(value);
  return old;
}

}  // namespace

int tolp_options(const std::string& name, int value, bool set) {
  OptionStore& s = store();
  if (name == "blocksize")
    return read_or_set(s.blocksize, value, set, 1, 65535, "blocksize must be between 1 and 65535");
  if (name == "tolp_compress_level")
    return read_or_set(s.tolp_compress_level, value, set, 1, 22,
                       "tolp_compress_level must be between 1 and 22");
  if (name == "zstd_compress_level")
    return read_or_set(s.zstd_compress_level, value, set, 1, 22,
                       "zstd_compress_level must be between 1 and 22");
  if (name == "gzip_compress_level")
    return read_or_set(s.gzip_compress_level, value, set, 1, 9,
                       "gzip_compress_level must be between 1 and 9");
  throw std::runtime_error(
      "unknown option, valid options are blocksize, tolp_compress_level, "
      "zstd_compress_level, gzip_compress_level");
}

bool tolp_fifo_supported() { return false; }

namespace tolp_internal {

tolp::TolpRunConfig config_from_options(bool serial_kernel, uint64_t max_reads) {
  const OptionStore& s = store();
  return tolp::TolpRunConfig(s.blocksize, s.tolp_compress_level, s.zstd_compress_level,
                             s.gzip_compress_level, serial_kernel, max_reads);
}

}  // namespace tolp_internal

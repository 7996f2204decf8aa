#include "core/options.h"

#include <cstdint>
#include <stdexcept>

#include "core/errors.h"

namespace {

struct OptionStore {
  uint64_t blocksize = 65535;
  int tolp_compress_level = 3;
  int zstd_compress_level = 3;
  int gzip_compress_level = 6;
  tolp_internal::QualityEncoding quality_encoding = tolp_internal::QualityEncoding::automatic;
};

OptionStore& store() {
  static OptionStore options;
  return options;
}

tolp::TolpRunConfig config_of(const OptionStore& s, bool serial_kernel, uint64_t max_reads) {
  return tolp::TolpRunConfig(s.blocksize, s.tolp_compress_level, s.zstd_compress_level,
                             s.gzip_compress_level, serial_kernel, max_reads);
}

// Swaps in `value` when asked to; returns the old value. The ranges are
// those of TolpRunConfig, checked in one place: a value is taken when a
// configuration holding it can be built, and only the message is the
// option's own.
template <typename T>
int read_or_set(T& slot, int value, bool set, const char* range_message) {
  const T old = slot;
  if (!set) return static_cast<int>(old);
  // A negative blocksize wraps to a huge one, which is refused as well.
  slot = static_cast<T>(value);
  try {
    config_of(store(), false, 0);
  } catch (const std::runtime_error&) {
    slot = old;
    throw tolp_internal::ArgumentError(range_message);
  }
  return static_cast<int>(old);
}

}  // namespace

int tolp_options(const std::string& name, int value, bool set) {
  OptionStore& s = store();
  if (name == "blocksize")
    return read_or_set(s.blocksize, value, set, "blocksize must be between 1 and 65535");
  if (name == "tolp_compress_level")
    return read_or_set(s.tolp_compress_level, value, set,
                       "tolp_compress_level must be between 1 and 22");
  if (name == "zstd_compress_level")
    return read_or_set(s.zstd_compress_level, value, set,
                       "zstd_compress_level must be between 1 and 22");
  if (name == "gzip_compress_level")
    return read_or_set(s.gzip_compress_level, value, set,
                       "gzip_compress_level must be between 1 and 9");
  if (name == "quality_encoding") {
    const int old = static_cast<int>(s.quality_encoding);
    if (set) s.quality_encoding = tolp_internal::quality_encoding_of_code(value);
    return old;
  }
  throw tolp_internal::ArgumentError(
      "unknown option, valid options are blocksize, tolp_compress_level, "
      "zstd_compress_level, gzip_compress_level, quality_encoding");
}

bool tolp_fifo_supported() { return false; }

namespace tolp_internal {

tolp::TolpRunConfig config_from_options(bool serial_kernel, uint64_t max_reads) {
  return config_of(store(), serial_kernel, max_reads);
}

QualityEncoding quality_encoding_option() { return store().quality_encoding; }

QualityEncodingScope::QualityEncodingScope(QualityEncoding encoding)
    : before_(store().quality_encoding) {
  store().quality_encoding = encoding;
}

QualityEncodingScope::~QualityEncodingScope() { store().quality_encoding = before_; }

}  // namespace tolp_internal

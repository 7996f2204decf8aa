#include "run_options.h"

#include <limits>

#include "core/options.h"

namespace tolp_cli {

void add_run_options(CLI::App& command, RunOptions& options) {
  command.add_option("-t,--threads", options.threads, "Threads to use (1 = serial engine)")
      ->check(CLI::Range(1, std::numeric_limits<int>::max()))
      ->capture_default_str();
  // The ranges are those of tolp_options, so a bad value is an argument
  // error before anything is opened.
  command.add_option("--blocksize", options.blocksize, "Reads per block (default 65535)")
      ->check(CLI::Range(1, 65535));
  command.add_option("--tolp-level", options.tolp_level,
                     "Zstandard level inside .tolp files (default 3)")
      ->check(CLI::Range(1, 22));
  command.add_option("--zstd-level", options.zstd_level, "Level of .zst output (default 3)")
      ->check(CLI::Range(1, 22));
  command.add_option("--gzip-level", options.gzip_level, "Level of .gz output (default 6)")
      ->check(CLI::Range(1, 9));
}

void apply_format_options(const RunOptions& options) {
  if (options.blocksize) tolp_options("blocksize", options.blocksize, true);
  if (options.tolp_level) tolp_options("tolp_compress_level", options.tolp_level, true);
  if (options.zstd_level) tolp_options("zstd_compress_level", options.zstd_level, true);
  if (options.gzip_level) tolp_options("gzip_compress_level", options.gzip_level, true);
}

}  // namespace tolp_cli

#include "printed_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "core/errors.h"
#include "io/file_descriptor.h"

namespace tolp_cli {

void check_printed(std::ostream& out) {
  out.flush();
  if (out) return;
  // std::cout and std::cerr write through stdio, whose failed write(2)
  // left its reason in errno.
  const int error = errno != 0 ? errno : EIO;
  const std::string stream = &out == &std::cerr ? "standard error" : "standard output";
  throw tolp_internal::WriteError(
      tolp_internal::with_reason("cannot write to " + stream, error));
}

std::string close_standard_output() noexcept {
  // A stream that failed earlier no longer knows why.
  const bool failed_before = !std::cout.flush();
  errno = 0;
  if (std::fclose(stdout) != 0) return std::strerror(errno != 0 ? errno : EIO);
  return failed_before ? "not all was written" : "";
}

}  // namespace tolp_cli

/*
 * Changes an exception's message or path while keeping its kind, either by building a new one or
 * by editing the one in flight.
 */
#include "core/errors.h"

#include <exception>

namespace tolp_internal {

namespace {

template <typename Kind>
bool is(const std::exception& error) {
  return dynamic_cast<const Kind*>(&error) != nullptr;
}

}  // namespace

std::exception_ptr rephrased(const std::exception& cause, const std::string& message,
                             const std::string& path) {
  // The most derived kind first: a TruncatedInputError is a FormatError.
  if (is<TruncatedInputError>(cause)) return std::make_exception_ptr(TruncatedInputError(message, path));
  if (is<FormatError>(cause)) return std::make_exception_ptr(FormatError(message, path));
  if (is<OpenError>(cause)) return std::make_exception_ptr(OpenError(message, path));
  if (is<WriteError>(cause)) return std::make_exception_ptr(WriteError(message, path));
  // Tested before ArgumentError, its base, whose test would match it too.
  if (is<InUseError>(cause)) return std::make_exception_ptr(InUseError(message));
  if (is<ArgumentError>(cause)) return std::make_exception_ptr(ArgumentError(message));
  // A plain TolpError also ends here and loses its path.
  return std::make_exception_ptr(std::runtime_error(message));
}

void rethrow_naming(const std::string& path) {
  try {
    // A bare throw with no exception being handled calls std::terminate.
    throw;
  } catch (TolpError& error) {
    // Caught by reference, so the path goes into the very object rethrown below.
    if (error.path().empty()) error.set_path(path);
    throw;
  }
}

}  // namespace tolp_internal

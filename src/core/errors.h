// The kinds of failure a run can meet on its inputs and outputs. Every kind
// is a std::runtime_error whose what() is the one-line message, so code that
// only wants the text catches std::runtime_error as before; hosts that want
// the kind (the R glue maps them to condition classes, the command line to
// exit statuses) catch these types. Argument checks throw ArgumentError:
// they concern no file.
#ifndef TOLP_CORE_ERRORS_H
#define TOLP_CORE_ERRORS_H

#include <exception>
#include <stdexcept>
#include <string>

namespace tolp_internal {

// A failure that concerns one input or output; path() is empty when the
// place that threw does not know it. A reader that catches a fault thrown
// by a decoder below it may name its path before rethrowing (set_path).
class TolpError : public std::runtime_error {
 public:
  explicit TolpError(const std::string& message, std::string path = {})
      : std::runtime_error(message), path_(std::move(path)) {}
  const std::string& path() const noexcept { return path_; }
  void set_path(std::string path) { path_ = std::move(path); }

 private:
  std::string path_;
};

// An input or output could not be opened or created, or the system refused
// to read from an input (a folder given as a file, an I/O error).
class OpenError : public TolpError {
 public:
  using TolpError::TolpError;
};

// An input's bytes are not what its format allows: a bad FASTQ record,
// damaged gzip, Zstandard or container bytes, a checksum that differs.
class FormatError : public TolpError {
 public:
  using TolpError::TolpError;
};

// An input that ends too early: a cut FASTQ record, gzip member, Zstandard
// frame or container block. A cut input is malformed too, so this is a
// FormatError.
class TruncatedInputError : public FormatError {
 public:
  using FormatError::FormatError;
};

// Writing, flushing, closing or renaming an output failed.
class WriteError : public TolpError {
 public:
  using TolpError::TolpError;
};

// The arguments of a call are refused before or while it runs: a value
// out of range, an output that is also an input, a name that cannot be
// part of a path. Not a TolpError: it concerns no file's content, and has
// no path.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An argument names a resource that a running job holds (a `.mem` key
// being read or written), so the call is refused and changes nothing.
class InUseError : public ArgumentError {
 public:
  using ArgumentError::ArgumentError;
};

// An error of the same kind as `cause` (plain std::runtime_error when it is
// none of the kinds above) with another message and path: for a reader that
// puts its own words around a fault found below it.
std::exception_ptr rephrased(const std::exception& cause, const std::string& message,
                             const std::string& path);

// Inside a catch block: gives a TolpError in flight `path` when it names
// none yet and rethrows it with its own type. Anything else is rethrown
// unchanged.
[[noreturn]] void rethrow_naming(const std::string& path);

}  // namespace tolp_internal

#endif

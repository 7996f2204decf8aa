/*
 * Carries blocks of reads to an R function and back. r_kernel_call() turns a joined block into one
 * data frame per input stream plus a vector of positions, evaluates the function, and converts the
 * named list it returns into a routed block with the same block index. Each returned frame is
 * checked row by row before its reads are routed, so a bad row stops the run with a message that
 * names the output. All of it uses the R API and so must run on R's thread.
 */
#include "r/r_kernel.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "core/errors.h"
#include "io/fastq_faults.h"

namespace tolp_internal {

namespace {

// The length is passed explicitly, so the string need not end in a NUL.
SEXP make_string(const std::string& s) {
  return Rf_mkCharLenCE(s.data(), static_cast<int>(s.size()), CE_NATIVE);
}

// LENGTH of a CHARSXP counts bytes, not characters. NA must be ruled out first, since its bytes
// are the letters NA and would pass as ordinary text.
std::string as_string(SEXP element) {
  return std::string(CHAR(element), static_cast<size_t>(LENGTH(element)));
}

// What would split a FASTQ record or change a line in another reader's
// eyes: a line break inside a name, sequence or quality. One pass over the
// string; null when there is none.
const char* line_break_in(SEXP element) {
  // The first break decides the wording: "A\r\nB" is reported as a carriage return.
  const char* begin = CHAR(element);
  const char* end = begin + LENGTH(element);
  const char* found = std::find_if(begin, end, [](char c) { return c == '\n' || c == '\r'; });
  if (found == end) return nullptr;
  return *found == '\n' ? "a newline" : "a carriage return";
}

// A read the R function returned that no output can carry: the function's
// result is refused as an argument of the run, naming what is wrong.
template <typename... Args>
[[noreturn]] void refuse_read(const char* format, const Args&... args) {
  throw ArgumentError(tfm::format(format, args...));
}

// Stops when a field of row `row` (0-based) holds a line break, naming the
// column and the row as R counts it.
void refuse_line_breaks(const std::string& output, R_xlen_t row,
                        std::initializer_list<std::pair<const char*, SEXP>> fields) {
  // Fields are tested in the order given, so a row with breaks in several columns is reported for
  // the first of them.
  for (const auto& field : fields) {
    if (const char* what = line_break_in(field.second))
      refuse_read("tolp_run_r kernel output '%s' column '%s' contains %s in row %d", output,
                  field.first, what, static_cast<long long>(row) + 1);
  }
}

}  // namespace

RKernelInput r_kernel_build_input(const JoinedBlock& joined, uint64_t first_index,
                                  uint64_t max_reads) {
  // The first block must exist before its index is read below, and its presence also means that
  // `rows` gets a real size in place of SIZE_MAX.
  if (joined.blocks.empty() || !joined.blocks[0])
    throw std::runtime_error("Internal error: empty R kernel input block");
  RKernelInput input;
  input.block_index = joined.blocks[0]->block_index;
  const uint64_t start = first_index;
  size_t rows = SIZE_MAX;
  // The shortest block sets the number of rows, so every stream's frame has the same length. Null
  // blocks are passed over here and refused in the loop below.
  for (const auto& block : joined.blocks)
    if (block) rows = std::min(rows, block->reads.size());
  // Zero means no limit. With max_reads 1000 and first_index 900, a block of 256 reads is cut to
  // 100 rows; with first_index 1000 it gives none. Testing start first keeps the unsigned
  // subtraction from wrapping.
  if (max_reads != 0)
    rows = start < max_reads ? static_cast<size_t>(std::min<uint64_t>(max_reads - start, rows)) : 0;

  const size_t slots = joined.blocks.size();
  Rcpp::List reads(slots);
  Rcpp::NumericVector positions(rows);
  Rcpp::CharacterVector names(slots);
  for (size_t k = 0; k < slots; ++k) {
    const auto& block = joined.blocks[k];
    if (!block) throw std::runtime_error("Internal error: missing R kernel input stream");
    Rcpp::CharacterVector name(rows), seq(rows), qual(rows);
    for (size_t j = 0; j < rows; ++j) {
      const tolp::Read& read = block->reads[j];
      SET_STRING_ELT(name, j, make_string(read.name));
      SET_STRING_ELT(seq, j, make_string(read.sequence));
      SET_STRING_ELT(qual, j, make_string(read.quality));
      // Positions count from 0 across the run and are the same for every stream, so the first
      // stream fills them. They are doubles because R integers would stop at INT_MAX.
      if (k == 0) positions[j] = static_cast<double>(start + j);
    }
    reads[k] = Rcpp::DataFrame::create(Rcpp::Named("name") = name, Rcpp::Named("seq") = seq,
                                       Rcpp::Named("qual") = qual,
                                       Rcpp::Named("stringsAsFactors") = false);
    // Streams are numbered from 1, so the kernel sees reads$read1, reads$read2 and so on.
    names[k] = "read" + std::to_string(k + 1);
  }
  reads.attr("names") = names;
  input.reads = reads;
  input.positions = positions;
  return input;
}

std::shared_ptr<RoutedBlock> r_kernel_call(const JoinedBlock& joined, Rcpp::Function& kernel,
                                              uint64_t first_index, uint64_t max_reads) {
  RKernelInput input = r_kernel_build_input(joined, first_index, max_reads);
  // The shields keep the call and its result from R's garbage collector until the result has been
  // converted to C++ reads.
  Rcpp::Shield<SEXP> call(Rf_lang3(kernel, input.reads, input.positions));
  // Rcpp_fast_eval turns an R error in the kernel into a C++ exception, so destructors run on the
  // way out.
  Rcpp::Shield<SEXP> result(Rcpp::Rcpp_fast_eval(call, R_GlobalEnv));
  return r_kernel_result_to_routed(result, input.block_index);
}

std::shared_ptr<RoutedBlock> r_kernel_result_to_routed(SEXP result, uint64_t block_index) {
  auto routed = std::make_shared<RoutedBlock>();
  routed->block_index = block_index;
  // One part exists even when the kernel returns NULL, so a block without output still comes back
  // with its index.
  routed->parts.resize(1);
  RoutePart& part = routed->parts[0];
  if (Rf_isNull(result)) return routed;
  // A data frame is itself a VECSXP, so it needs its own test; otherwise its columns would be
  // taken for outputs.
  if (Rf_inherits(result, "data.frame") || TYPEOF(result) != VECSXP)
    Rcpp::stop("tolp_run_r kernel must return NULL or a named list of data frames");
  SEXP names = Rf_getAttrib(result, R_NamesSymbol);
  if (Rf_isNull(names) || TYPEOF(names) != STRSXP || Rf_xlength(names) != Rf_xlength(result))
    Rcpp::stop("tolp_run_r kernel must return a named list of data frames");
  const R_xlen_t n = Rf_xlength(result);
  for (R_xlen_t i = 0; i < n; ++i) {
    SEXP element = VECTOR_ELT(result, i);
    if (Rf_isNull(element)) continue;
    SEXP name = STRING_ELT(names, i);
    if (name == NA_STRING) Rcpp::stop("tolp_run_r kernel output names cannot be NA");
    const std::string output = as_string(name);
    if (output.empty()) Rcpp::stop("tolp_run_r kernel must return a named list of data frames");
    std::vector<tolp::Read> reads = r_kernel_dataframe_to_reads(element, output);
    // Skipped before output_id() is called, so a frame with no rows does not touch the part.
    if (reads.empty()) continue;
    const uint32_t id = part.output_id(output);
    for (tolp::Read& read : reads) part.route_made(id, std::move(read));
  }
  return routed;
}

// Checks shape first (data frame, three character columns, equal lengths), then each row, and
// throws at the first fault. No reads are returned from a frame that has a bad row.
std::vector<tolp::Read> r_kernel_dataframe_to_reads(SEXP element, const std::string& output) {
  if (!Rf_inherits(element, "data.frame"))
    Rcpp::stop("tolp_run_r kernel output '%s' must be a data frame", output);
  const Rcpp::DataFrame df(element);
  const Rcpp::CharacterVector name = r_kernel_read_column(df, "name", output);
  const Rcpp::CharacterVector seq = r_kernel_read_column(df, "seq", output);
  const Rcpp::CharacterVector qual = r_kernel_read_column(df, "qual", output);
  if (name.size() != seq.size() || seq.size() != qual.size())
    Rcpp::stop("tolp_run_r kernel output '%s' columns must have the same length", output);
  std::vector<tolp::Read> reads;
  reads.reserve(name.size());
  for (R_xlen_t i = 0; i < name.size(); ++i) {
    SEXP n = STRING_ELT(name, i), s = STRING_ELT(seq, i), q = STRING_ELT(qual, i);
    // Must come before as_string(), which would turn NA into the text "NA".
    if (n == NA_STRING || s == NA_STRING || q == NA_STRING)
      refuse_read("tolp_run_r kernel output '%s' cannot contain NA reads", output);
    refuse_line_breaks(output, i, {{"name", n}, {"seq", s}, {"qual", q}});
    tolp::Read read(as_string(n), as_string(s), as_string(q));
    // Lengths are compared in bytes. "ACGT" with "III" at index 2 is refused as row 3, counted as
    // R counts.
    if (read.sequence.size() != read.quality.size())
      refuse_read(
          "tolp_run_r kernel output '%s' has sequence and quality strings with different "
          "lengths in row %d",
          output, static_cast<long long>(i) + 1);
    // What the FASTQ readers accept, so that what is written reads back.
    if (!qualities_in_range(read.quality))
      refuse_read("tolp_run_r kernel output '%s' has a quality character outside '!' to '~' in "
                  "row %d",
                  output, static_cast<long long>(i) + 1);
    reads.push_back(std::move(read));
  }
  return reads;
}

// Finds the column by exact name and returns the first match. A factor is refused because it is
// stored as integers, not strings.
Rcpp::CharacterVector r_kernel_read_column(const Rcpp::DataFrame& df, const char* column,
                                           const std::string& output) {
  SEXP names = Rf_getAttrib(df, R_NamesSymbol);
  // A frame without names is treated as having no columns and ends in the error below.
  const R_xlen_t n = Rf_isNull(names) ? 0 : Rf_xlength(names);
  for (R_xlen_t i = 0; i < n; ++i) {
    SEXP name = STRING_ELT(names, i);
    if (name == NA_STRING || std::strcmp(CHAR(name), column) != 0) continue;
    SEXP values = VECTOR_ELT(df, i);
    if (TYPEOF(values) != STRSXP)
      Rcpp::stop("tolp_run_r kernel output '%s' column '%s' must be character", output, column);
    return Rcpp::CharacterVector(values);
  }
  Rcpp::stop("tolp_run_r kernel output '%s' must contain a '%s' column", output, column);
}

}  // namespace tolp_internal

#' Conditions raised when an input or output fails
#'
#' Every failure inside the engine is an R error of class
#' `c("<not available>", "C++Error", "error", "condition")` whose message
#' says what went wrong and where. When the failure concerns one input or
#' output file, classes that name its kind come first, so a handler can
#' react to the kind without parsing the message, and the condition has a
#' `path` field: the file concerned (character, `NA` when the failing step
#' does not know it).
#'
#' | first classes | the failure |
#' | --- | --- |
#' | `tolp_open_error`, `tolp_error` | an input or output could not be opened or created (missing file, missing folder, no permission, a `.mem` key that does not exist), or the system refused to read an input (a folder given as a file, an I/O error) |
#' | `tolp_format_error`, `tolp_error` | an input is malformed: a FASTQ record that does not start with `@`, whose third line does not start with `+`, whose sequence and quality differ in length, whose quality holds a byte outside `!` to `~` or that holds a NUL byte, a bzip2 or xz input, an empty line before the last record, damaged gzip, Zstandard or `.tolp` bytes, a CRC-32 or content checksum that differs |
#' | `tolp_truncated_input_error`, `tolp_format_error`, `tolp_error` | an input ends too early: a FASTQ record without all its lines, a cut gzip member, Zstandard frame or `.tolp` block. A cut input is a malformed one, so a `tolp_format_error` handler catches it too |
#' | `tolp_write_error`, `tolp_error` | writing, flushing, closing or renaming an output failed (a full disk, a device that takes no data) |
#'
#' Errors about the arguments of a call concern no file's content: they
#' have no `path` and are not `tolp_error`s, so a handler for failing
#' files never hides a mistake in a call. Classes that name their kind
#' come first, in front of `c("<not available>", "C++Error", "error",
#' "condition")` when the engine refuses the argument, or of
#' `c("simpleError", "error", "condition")` when the R function checks it
#' before calling the engine:
#'
#' | first classes | the failure |
#' | --- | --- |
#' | `tolp_argument_error` | an argument is refused: a block size or threshold out of range, a malformed adapter or UMI setting, an output that is also an input, two spellings of one output, a `.mem` key that is both an input and an output |
#' | `tolp_in_use_error`, `tolp_argument_error` | an argument names a `.mem` key that a running job reads or writes; the call changes nothing and may be tried again once that job ends |
#'
#' On the command line (`tolp`) an argument error exits with status 2. As
#' for every failure, the outputs of the failed call are removed.
#'
#' @name tolp_conditions
#' @aliases tolp_error tolp_open_error tolp_format_error
#'   tolp_truncated_input_error tolp_write_error tolp_argument_error
#'   tolp_in_use_error
#' @examples
#' missing <- file.path(tempdir(), "no-such-reads.fastq.gz")
#' tryCatch(tolp_convert(missing, tempfile(fileext = ".fastq")),
#'          tolp_open_error = function(e) e$path)
#'
#' cut <- tempfile(fileext = ".fastq")
#' writeLines(c("@read1", "ACGT"), cut)
#' tryCatch(tolp_convert(cut, tempfile(fileext = ".fastq")),
#'          tolp_format_error = function(e) conditionMessage(e))
#'
#' tryCatch(tolp_options(blocksize = 0),
#'          tolp_argument_error = function(e) conditionMessage(e))
NULL

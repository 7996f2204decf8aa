# Every FASTQ file that the installed Debian packages ship, read by
# tolp_read_fastq(as = "ShortReadQ") and by ShortRead::readFastq(): ids,
# sequences and numeric quality scores compared, and the encoding each
# found. Writes bench/shortread-encodings-results.md.
#
#   Rscript bench/shortread_encodings.R [results.md]
#
# ShortRead keeps a Phred+64 file's characters as they are, in an
# SFastqQuality whose numbers are the characters less 64; tolp converts the
# file to Phred+33 and returns a FastqQuality, whose numbers are the
# characters less 33. Both give the same numeric scores, which is what is
# compared: each read's scores as the class defines them (the numbers of
# as(quality(x), "matrix"), which itself crashes R on a file with reads of
# length 0, such as fastp's example R1.fq).
suppressPackageStartupMessages({
  library(tolp)
  library(ShortRead)
})

args <- commandArgs(trailingOnly = TRUE)
out <- if (length(args) >= 1) args[1] else {
  here <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)))
  file.path(here, "shortread-encodings-results.md")
}

# Files of installed packages (dpkg's lists), by name: FASTQ endings, .txt
# files (the s_N_sequence.txt of Illumina's pipeline) and names that begin
# with "fastq" (EMBOSS's fastqall.sanger, .solexa, ...), each plain, gzip,
# BGZF or bzip2. A named vector: the package that ships each file, by the
# file's path.
shipped_files <- function() {
  lists <- list.files("/var/lib/dpkg/info", pattern = "\\.list$", full.names = TRUE)
  contents <- lapply(lists, readLines, warn = FALSE)
  owners <- rep(sub("(:[^:]+)?\\.list$", "", basename(lists)), lengths(contents))
  paths <- unlist(contents)
  named <- grepl("(\\.(fastq|fq|txt)|/fastq[^/]*)(\\.(gz|bgz|bz2))?$", paths, ignore.case = TRUE)
  paths <- paths[named]
  owners <- owners[named]
  kept <- file.exists(paths) & !dir.exists(paths)
  found <- setNames(owners[kept], normalizePath(paths[kept]))
  found <- found[!duplicated(names(found))]
  found[order(names(found))]
}

# Then by content: a first line with '@' and a '+' line soon after it, so
# that records whose sequence and quality wrap over several lines are kept
# (faulty files are kept too: both readers must refuse them).
looks_like_fastq <- function(path) {
  lines <- tryCatch(suppressWarnings(readLines(path, n = 12L, warn = FALSE)),
                    error = function(e) character())
  length(lines) >= 4L && startsWith(lines[1], "@") && any(startsWith(lines[-(1:2)], "+"))
}

# Per-read integer scores of a FastqQuality (characters less 33) or an
# SFastqQuality (less 64).
scores_of <- function(quality) {
  offset <- if (is(quality, "SFastqQuality")) 64L else 33L
  lapply(as.character(quality(quality)), function(q) as.integer(charToRaw(q)) - offset)
}

attempt <- function(expr) tryCatch(expr, error = function(e) e)
# One line, without ShortRead's "Input/Output file(s): ... message:" frame.
message_of <- function(x) {
  text <- gsub("[\r\n|]+", " ", conditionMessage(x))
  gsub("\\s+", " ", sub("^.*message: ", "", text))
}

compare_file <- function(path, package) {
  row <- list(file = path, package = package, reads = NA_integer_, tolp = "", shortread = "",
              equal = "no", note = "")
  ours <- attempt(tolp_read_fastq(path, as = "ShortReadQ"))
  theirs <- attempt(suppressWarnings(readFastq(path)))
  if (!inherits(theirs, "error")) {
    row$shortread <- class(quality(theirs))[1]
    row$reads <- length(theirs)
  }
  if (inherits(ours, "error")) {
    row$tolp <- "error"
    row$note <- paste("tolp:", message_of(ours))
  } else {
    raw <- tolp_read_fastq(path, quality_encoding = "phred33")$quality
    row$tolp <- if (identical(as.character(quality(quality(ours))), raw)) "Phred+33"
                else "Phred+64"
  }
  if (inherits(theirs, "error")) {
    row$shortread <- "error"
    row$equal <- if (inherits(ours, "error")) "both refuse" else "ShortRead refuses"
    row$note <- paste(c(if (nzchar(row$note)) row$note, paste("ShortRead:", message_of(theirs))),
                      collapse = "; ")
    return(row)
  }
  if (inherits(ours, "error")) {
    row$equal <- "tolp refuses"
    return(row)
  }
  same_ids <- identical(as.character(id(ours)), as.character(id(theirs)))
  same_reads <- identical(as.character(sread(ours)), as.character(sread(theirs)))
  ours_q <- scores_of(quality(ours))
  theirs_q <- scores_of(quality(theirs))
  same_scores <- identical(ours_q, theirs_q)
  row$equal <- if (same_ids && same_reads && same_scores) "yes" else "no"
  if (row$equal == "no") {
    differ <- c(if (!same_ids) "ids", if (!same_reads) "sequences", if (!same_scores) "scores")
    row$note <- paste("differ:", paste(differ, collapse = ", "))
    if (!same_scores && identical(lengths(ours_q), lengths(theirs_q))) {
      ours_all <- unlist(ours_q)
      theirs_all <- unlist(theirs_q)
      at <- which(ours_all != theirs_all)
      row$note <- sprintf("%s (%d scores; ShortRead %s where tolp %s)", row$note, length(at),
                          paste(sort(unique(theirs_all[at])), collapse = ","),
                          paste(sort(unique(ours_all[at])), collapse = ","))
    }
  }
  row
}

# --- The boundary: which first records each tool takes as Phred+64 ---------
# Files of two records (the second 'h' = Q40 at Phred+64, so that a
# low first record is all that could make them Phred+33), or one record.
boundary_cases <- list(
  "'!' only" = "!!!!!!!!!!", "';' with 'h'" = c(";;;;;;;;;;", "hhhhhhhhhh"),
  "':' with 'h'" = c("::::::::::", "hhhhhhhhhh"), "'?' with 'h'" = c("??????????", "hhhhhhhhhh"),
  "'@' with 'h'" = c("@@@@@@@@@@", "hhhhhhhhhh"), "'A' with 'h'" = c("AAAAAAAAAA", "hhhhhhhhhh"),
  "'B' with 'h'" = c("BBBBBBBBBB", "hhhhhhhhhh"), "'A'..'J'" = c("AAAAAJJJJJ", "IIIIIIIIII"),
  "'@'..'J'" = "@@@@@JJJJJ", "';'..'J'" = ";;;;;JJJJJ", "'J' only" = "JJJJJJJJJJ",
  "'K' only" = "KKKKKKKKKK", "'L' only" = "LLLLLLLLLL", "'h' only" = "hhhhhhhhhh",
  "';' only" = ";;;;;;;;;;")

fastqc_encoding <- function(path) {
  if (!nzchar(Sys.which("fastqc"))) return("")
  dir <- tempfile("fastqc")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  system2("fastqc", c("-q", "--extract", "-o", dir, path), stdout = FALSE, stderr = FALSE)
  data <- file.path(dir, sub("\\.fastq$", "_fastqc", basename(path)), "fastqc_data.txt")
  if (!file.exists(data)) return("error")
  sub("^Encoding\t", "", grep("^Encoding\t", readLines(data), value = TRUE)[1])
}

boundary_rows <- lapply(names(boundary_cases), function(name) {
  qualities <- boundary_cases[[name]]
  path <- tempfile(fileext = ".fastq")
  on.exit(unlink(path))
  writeLines(paste0("@r", seq_along(qualities), "\n", strrep("A", 10), "\n+\n", qualities), path)
  theirs <- readFastq(path)
  ours <- tolp_read_fastq(path)$quality
  sprintf("| %s | %s | %s | %s |", name, class(quality(theirs))[1], fastqc_encoding(path),
          if (identical(ours, qualities)) "Phred+33" else "Phred+64")
})

candidates <- shipped_files()
files <- candidates[vapply(names(candidates), looks_like_fastq, logical(1))]
rows <- Map(compare_file, names(files), files)
table <- do.call(rbind, lapply(rows, as.data.frame, stringsAsFactors = FALSE))

count_of <- function(rows, what) sum(rows$equal == what)
by_package <- lapply(split(table, table$package), function(rows) {
  sprintf("| %s | %d | %d | %d | %d | %d | %d | %d |", rows$package[1], nrow(rows),
          count_of(rows, "yes"), count_of(rows, "both refuse"), count_of(rows, "ShortRead refuses"),
          count_of(rows, "tolp refuses"), count_of(rows, "no"), sum(rows$tolp == "Phred+64"))
})

lines <- c(
  "# tolp and ShortRead on the FASTQ files of installed Debian packages",
  "",
  sprintf(paste("Made by `Rscript bench/shortread_encodings.R` (tolp %s, ShortRead %s) on %s,",
                "with the packages of `tools/install-deps.sh --bench` installed."),
          as.character(packageVersion("tolp")), as.character(packageVersion("ShortRead")),
          format(Sys.Date())),
  "",
  sprintf(paste("%d files named as FASTQ, .txt or fastq* in dpkg's file lists, %d of them FASTQ",
                "by their first lines. Equal: ids, sequences and numeric quality scores",
                "(per read, as `as(quality(x), \"matrix\")` numbers them) are identical."),
          length(candidates), length(files)),
  "",
  sprintf(paste("**%d of %d files equal**; %d refused by both, %d by ShortRead alone, %d by",
                "tolp alone, %d differ. tolp found %d Phred+64 files, ShortRead %d SFastqQuality;",
                "the two agree on the encoding of every file both read."),
          count_of(table, "yes"), nrow(table), count_of(table, "both refuse"),
          count_of(table, "ShortRead refuses"), count_of(table, "tolp refuses"),
          count_of(table, "no"), sum(table$tolp == "Phred+64"),
          sum(table$shortread == "SFastqQuality")),
  "",
  "| package | files | equal | both refuse | ShortRead refuses | tolp refuses | differ | Phred+64 |",
  "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |",
  unlist(by_package),
  "",
  "| file | package | reads | tolp found | ShortRead's class | equal | note |",
  "| --- | --- | ---: | --- | --- | --- | --- |",
  sprintf("| `%s` | %s | %s | %s | %s | %s | %s |", table$file, table$package,
          ifelse(is.na(table$reads), "", table$reads), table$tolp, table$shortread,
          table$equal, table$note),
  "",
  "## Notes",
  "",
  paste("- Solexa+64 files (ShortRead's `solexa.fastq`, EMBOSS's `fastqall.solexa`,",
        "Biopython's `solexa_*` and `*_as_solexa*`) hold scores -5 to -1 (`;` to `?`).",
        "ShortRead keeps them negative in its SFastqQuality; tolp reads Solexa+64 as",
        "Phred+64 as ShortRead does, but Phred+33 holds no score below 0, so those become",
        "0 (`!`). Every other score of these files is equal."),
  paste("- SeqPrep's `multiplex_bad_contam_*.fq.gz` write an unknown base as `.` (early",
        "Illumina pipelines). tolp keeps the `.`, which a DNAStringSet holds; ShortRead",
        "turns it into `-`. Ids and scores are equal, and so is every other letter."),
  paste("- The files both refuse are faulty on purpose (the unit-test cases of ShortRead,",
        "Biopython, filtlong, EMBOSS): a letter that is no DNA base (`X`, RNA's `U`, a",
        "space; tolp reads them as a data frame, but a DNAStringSet cannot hold them), a",
        "quality shorter or longer than its sequence, a NUL byte, a line too many, a",
        "record cut short, records whose sequence and quality wrap over several lines",
        "(Biopython's `wrapping_original_sanger`, `longreads_original_sanger` and",
        "`tricky.fastq`; their `*_as_*` copies do not wrap), and EMBOSS's `intall.fastq`,",
        "whose qualities are written as numbers."),
  paste("- bzip2 input (screed's `test.fastq.bz2`) is read by neither: tolp takes gzip,",
        "BGZF, Zstandard and plain text and says \"bzip2 input is not read\", ShortRead",
        "reads gzip and plain text."),
  paste("- fastqc's `example.fastq` ends with an empty line, which tolp accepts at the end",
        "of a file and ShortRead refuses. Both refuse Biopython's `error_qual_space` and",
        "`error_qual_tab` (a space or tab in a quality line)."),
  paste("- tolp refuses a quality byte outside `!` to `~`, naming the file and the line;",
        "ShortRead reads Biopython's `error_qual_*` cases of ESC, VT, US and DEL, giving",
        "scores below 0 (or, for DEL in a file it takes as Phred+64, 63). These are the",
        "4 files only tolp refuses. Both read `error_diff_ids` (a '+' line naming another",
        "read) without an error, and agree on it."),
  paste("- For a Phred+64 input, `tolp_read_fastq(as = \"ShortReadQ\")` returns a",
        "FastqQuality of the converted Phred+33 characters; ShortRead returns an",
        "SFastqQuality of the file's own characters. Their numeric scores are the same."),
  "",
  "## Which first records each tool takes as Phred+64",
  "",
  paste("Constructed files of one or two records, read by `ShortRead::readFastq()`",
        "(qualityType \"Auto\"), by fastqc (its \"Encoding\" line; Illumina 1.3 and 1.5",
        "are Phred+64) and by `tolp_read_fastq()` (`quality_encoding = \"auto\"`)."),
  paste("ShortRead takes Phred+64 when its first 10000 records hold no character below",
        "`;` and some above `J`; fastqc when the lowest character of the file is `@` or",
        "above, whatever the highest. tolp asks what ShortRead asks but above `K`: a",
        "Phred+33 file of only Q32..Q41 (`A`..`J`, which fastqc calls Phred+64) or with",
        "Q42 (`K`) stays Phred+33."),
  "",
  "| first records | ShortRead | fastqc | tolp |",
  "| --- | --- | --- | --- |",
  unlist(boundary_rows))
writeLines(lines, out)
cat(sprintf("%d of %d equal; written to %s\n", sum(table$equal == "yes"), nrow(table), out))

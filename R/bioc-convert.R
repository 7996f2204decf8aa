# Conversions between reads as data frames and the Bioconductor classes
# ShortReadQ (package ShortRead) and QualityScaledDNAStringSet (package
# Biostrings). Both packages are only suggested, so every conversion checks
# for its package first and says how to install it.

# The package each read class needs (ShortRead brings Biostrings with it).
class_package <- function(as) {
  switch(as, ShortReadQ = "ShortRead", QualityScaledDNAStringSet = "Biostrings", NULL)
}

# `is_installed` is a parameter so that tests can play a machine without
# the package.
check_class_package <- function(as, is_installed = function(package) {
                                  requireNamespace(package, quietly = TRUE)
                                }) {
  package <- class_package(as)
  if (!is.null(package) && !is_installed(package)) {
    stop(sprintf(paste0("`as = \"%s\"` needs the Bioconductor package %s: ",
                        "BiocManager::install(\"%s\")"), as, package, package),
         call. = FALSE)
  }
  invisible(as)
}

# DNAStringSet stores the IUPAC letters and '-', '+', '.' (lower case is
# turned into upper case); anything else would fail deep inside Biostrings
# with a lookup-table message, so it is refused here with the letters named.
non_dna_letter <- "[^ACGTMRWSYKVHDBNacgtmrwsykvhdbn+.-]"

check_dna_letters <- function(sequence) {
  bad <- grepl(non_dna_letter, sequence, useBytes = TRUE)
  if (any(bad)) {
    found <- unique(unlist(strsplit(sequence[bad], "", useBytes = TRUE)))
    found <- found[grepl(non_dna_letter, found, useBytes = TRUE)]
    stop(sprintf(paste0("read %d holds letters a DNAStringSet cannot store (%s); ",
                        "use `as = \"data.frame\"` to keep them"),
                 which(bad)[1],
                 paste0("'", found[seq_len(min(5L, length(found)))], "'", collapse = ", ")),
         call. = FALSE)
  }
}

# Reads as character vectors (name = the whole header after '@') to an
# object of class `as`.
reads_as <- function(name, sequence, quality, as) {
  if (as == "data.frame") {
    return(data.frame(name = name, sequence = sequence, quality = quality,
                      stringsAsFactors = FALSE))
  }
  check_dna_letters(sequence)
  if (as == "ShortReadQ") {
    return(ShortRead::ShortReadQ(sread = Biostrings::DNAStringSet(sequence),
                                 quality = ShortRead::FastqQuality(quality),
                                 id = Biostrings::BStringSet(name)))
  }
  reads <- Biostrings::QualityScaledDNAStringSet(Biostrings::DNAStringSet(sequence),
                                                 Biostrings::PhredQuality(quality))
  names(reads) <- name
  reads
}

# Any accepted reads object to a list of character vectors `name`,
# `sequence` and `quality`, qualities as stored (no change of encoding).
# `what` names the object in messages. Anything else returns NULL.
reads_columns <- function(x, what) {
  if (is.data.frame(x)) {
    pick <- function(long, short) {
      column <- if (long %in% names(x)) long else if (short %in% names(x)) short
      if (is.null(column)) {
        stop_argument(sprintf("%s must have a `%s` column", what, long))
      }
      if (!is.character(x[[column]])) {
        stop_argument(sprintf("%s column `%s` must be character", what, column))
      }
      x[[column]]
    }
    return(list(name = pick("name", "name"), sequence = pick("sequence", "seq"),
                quality = pick("quality", "qual")))
  }
  if (inherits(x, "ShortReadQ")) {
    return(list(name = as.character(ShortRead::id(x)),
                sequence = as.character(ShortRead::sread(x)),
                quality = as.character(Biostrings::quality(Biostrings::quality(x)))))
  }
  if (inherits(x, "QualityScaledXStringSet")) {
    if (is.null(names(x))) {
      stop_argument(sprintf("%s has no names: set names() to the read headers", what))
    }
    return(list(name = names(x), sequence = unname(as.character(x)),
                quality = unname(as.character(Biostrings::quality(x)))))
  }
  NULL
}

# Wraps a function over Bioconductor objects into the data-frame function
# the engine calls: each block goes in as objects of class `as`, and every
# object the function returns comes back as a data frame with the columns
# the engine takes. Results of any other shape pass through unchanged, so
# the engine's own messages report them.
block_function_over <- function(fun, as) {
  force(fun)
  function(reads, positions) {
    objects <- lapply(reads, function(r) reads_as(r$name, r$seq, r$qual, as))
    result <- fun(objects, positions)
    if (!is.list(result) || is.data.frame(result) || is.null(names(result))) return(result)
    for (i in seq_along(result)) {
      element <- result[[i]]
      if (is.data.frame(element) && !"seq" %in% names(element) &&
          "sequence" %in% names(element)) {
        names(element)[names(element) == "sequence"] <- "seq"
        names(element)[names(element) == "quality"] <- "qual"
        result[[i]] <- element
      } else if (!is.null(element) && !is.data.frame(element)) {
        columns <- reads_columns(element, sprintf("tolp_run_r output '%s'", names(result)[i]))
        if (!is.null(columns)) {
          result[[i]] <- data.frame(name = columns$name, seq = columns$sequence,
                                    qual = columns$quality, stringsAsFactors = FALSE)
        }
      }
    }
    result
  }
}

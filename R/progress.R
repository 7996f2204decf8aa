# The progress bar of long runs: input bytes read against the input files'
# total size. The engine calls these from R's thread while it polls for
# interrupts; cli decides how to draw (and shows a bar only once a run has
# taken a couple of seconds).
.progress <- new.env()

# Quiet in non-interactive sessions and with options(tolp.progress = FALSE);
# options(tolp.progress = TRUE) shows it anyway (for logs).
progress_wanted <- function() {
  setting <- getOption("tolp.progress")
  if (isFALSE(setting)) return(FALSE)
  isTRUE(setting) || interactive()
}

progress_tick <- function(consumed, total) {
  if (is.null(.progress$id)) {
    .progress$id <- cli::cli_progress_bar(
      total = total, clear = TRUE, auto_terminate = FALSE, .auto_close = FALSE,
      .envir = .progress,
      format = "tolp {cli::pb_bar} {cli::pb_percent} of {prettyNum(round(cli::pb_total / 1e6), big.mark = ',')} MB | ETA {cli::pb_eta}")
  }
  cli::cli_progress_update(set = min(consumed, total), id = .progress$id, .envir = .progress)
  invisible()
}

progress_done <- function() {
  if (!is.null(.progress$id)) {
    id <- .progress$id
    .progress$id <- NULL
    cli::cli_progress_done(id = id, .envir = .progress)
  }
  invisible()
}

# A folder on a small tmpfs with `free` bytes left (whole pages), for the
# failures of a full disk. Mounting needs root: elsewhere the test is
# skipped with the reason.
local_full_disk <- function(free = 4096, env = parent.frame()) {
  dir <- local_dir(env)
  status <- suppressWarnings(system2("mount", c("-t", "tmpfs", "-o", "size=64k", "tmpfs", dir),
                                     stdout = FALSE, stderr = FALSE))
  if (!identical(status, 0L)) skip(sprintf("a tmpfs cannot be mounted at %s (needs root)", dir))
  # Deferred after local_dir's removal, so it runs first.
  withr::defer(system2("umount", dir), envir = env)
  writeBin(raw(64 * 1024 - free), file.path(dir, "fill"))
  dir
}

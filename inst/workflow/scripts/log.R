# Sends the messages and output of an R step to the rule's log file, so a
# failing sample leaves its reason beside the others instead of only in the
# terminal of the run.
log_to_rule_file <- function(path) {
  connection <- file(path, open = "wt")
  sink(connection)
  sink(connection, type = "message")
}

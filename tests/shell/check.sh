# The one test step of the shell test scripts. Sourced; the script sets
# `passed`, `failed` and `work` (a scratch folder) before it checks.

# check NAME COMMAND...: one test, passed when COMMAND succeeds; a failure
# prints NAME and what the command wrote.
check() {
  local name=$1
  shift
  if "$@" > "$work/check.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $name"
    sed 's/^/  /' "$work/check.log"
  fi
}

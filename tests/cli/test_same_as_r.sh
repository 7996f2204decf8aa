# Every case of same_as_r.tsv writes the same files through the program as
# through R, and prints the same counts.

# The program's counts as label<TAB>number lines, like r_reference.R.
program_counts() {
  case "$1" in
    preprocess) awk -F'\t' '$1 == "records" { print $2 "\t" $4 }' ;;
    *) tail -n +2 ;;
  esac
}

same_counts() {
  local name=$1 command=$2
  [ -f "$work/r/$name.counts" ] || return 0
  diff "$work/r/$name.counts" <(program_counts "$command" < "$work/cli/$name.tsv")
}

run_same_as_r_case() {
  local name=$1 arguments=$2
  local out="$work/cli/$name"
  mkdir -p "$out"
  arguments=${arguments//\{R1\}/$R1}
  arguments=${arguments//\{R2\}/$R2}
  arguments=${arguments//\{OUT\}/$out}
  local -a words
  read -r -a words <<< "$arguments"
  # In the case's folder, as in R, so relative paths (which reports
  # record) read the same.
  (cd "$out" && "$tolp" "${words[@]}") > "$work/cli/$name.tsv" || return 1
  same_files "$work/r/$name" "$out" && same_counts "$name" "${words[0]}"
}

mkdir -p "$work/r" "$work/cli"
if Rscript "$here/r_reference.R" "$here/same_as_r.tsv" "$samples" "$work/r" > "$work/r.log" 2>&1; then
  while IFS=$'\t' read -r name arguments _; do
    case "$name" in '#'* | '') continue ;; esac
    check "same as R: $name" run_same_as_r_case "$name" "$arguments"
  done < "$here/same_as_r.tsv"
else
  check "R reference outputs" sh -c 'cat "$0"; exit 1' "$work/r.log"
fi

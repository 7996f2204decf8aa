# What a call writes besides its reads (the report and MultiQC file of
# preprocess, the counts and summaries on standard output) is an output of
# the call: when it cannot be written the call fails with status 5 (3 when
# it cannot be created) and removes every output it wrote; a report that
# is an input or names an output is refused (status 2) before the run.

side=$work/side
full=$work/full
mkdir -p "$side" "$full"

# side_file_fails STATUS MESSAGE STDOUT ARGUMENT...: run in the empty folder
# $side with standard output sent to STDOUT; the folder must stay empty and
# the full disk must hold nothing but its fill.
side_file_fails() {
  local expected=$1 message=$2 stdout=$3
  shift 3
  local status=0
  rm -rf "${side:?}"/* "$full"/*.json "$full"/*.tsv "$full"/*.fastq "$full"/*incomplete* 2> /dev/null
  (cd "$side" && "$tolp" "$@" > "$stdout" 2> "$work/side.err") || status=$?
  [ "$status" -eq "$expected" ] || { echo "status $status"; cat "$work/side.err"; return 1; }
  grep -q -e "$message" "$work/side.err" || { cat "$work/side.err"; return 1; }
  [ -z "$(ls -A "$side")" ] || { echo "files left:"; ls -A "$side"; return 1; }
  # Besides its fill, the full disk may hold only the file the shell
  # opened for standard output.
  if mountpoint -q "$full"; then
    local left
    left=$(cd "$full" && ls -A | grep -v -x -e fill -e "${stdout##*/}")
    [ -z "$left" ] || { echo "on the full disk: $left"; return 1; }
  fi
}

# The failures of one shape: STATUS|MESSAGE|STDOUT|ARGUMENTS. {FULL} is a
# folder on a full disk, {SIDE} the folder the run starts in.
side_file_cases() {
  local status message stdout arguments
  while IFS='|' read -r status message stdout arguments; do
    stdout=${stdout//\{FULL\}/$full}
    arguments=${arguments//\{R1\}/$R1}
    arguments=${arguments//\{R2\}/$R2}
    arguments=${arguments//\{FULL\}/$full}
    arguments=${arguments//\{SIDE\}/$side}
    # shellcheck disable=SC2086
    check "side file fails (status $status): $arguments > $stdout" \
      side_file_fails "$status" "$message" "$stdout" $arguments
  done
}

# A full disk: a 64 KiB tmpfs. With one page left, a report's first page
# fits and the rest does not; then that page is taken too.
if mount -t tmpfs -o size=64k tmpfs "$full" 2> /dev/null; then
  head -c $((60 * 1024)) /dev/zero > "$full/fill"
  side_file_cases <<'CASES'
5|write failed: .*full/p.json: No space left on device|/dev/null|preprocess {R1} {R2} -o a1.fastq a2.fastq.gz --unpaired u1.fastq u2.fastq --report {FULL}/p.json
5|write failed: .*full/p_mqc.json: No space left on device|/dev/null|preprocess {R1} -o a.tolp --report {FULL}/p_mqc.json --threads 2
CASES
  # The report that was there before a failed run stays as it was.
  old_report_stays() {
    rm -rf "${side:?}"/* && echo old > "$full/p.json"
    local status=0
    (cd "$side" && "$tolp" preprocess "$R1" -o a.fastq --report "$full/p.json" > /dev/null 2>&1) ||
      status=$?
    [ "$status" -eq 5 ] && [ "$(cat "$full/p.json")" = old ] && [ -z "$(ls -A "$side")" ] ||
      { echo "status $status, report: $(head -c 40 "$full/p.json")"; ls -A "$side"; return 1; }
  }
  check "a failed report leaves the old one" old_report_stays
  rm -f "$full/p.json"
  head -c $((4 * 1024)) /dev/zero >> "$full/fill"
  side_file_cases <<'CASES'
5|write failed: .*full/p.json: No space left on device|/dev/null|preprocess {R1} -o a.fastq --report {FULL}/p.json
5|cannot write to standard output: No space left on device|{FULL}/counts.tsv|preprocess {R1} -o a.fastq
5|cannot write to standard output: No space left on device|{FULL}/counts.tsv|filter {R1} {R2} -o f1.fastq f2.fastq --threads 2
5|cannot write to standard output: No space left on device|{FULL}/counts.tsv|demux {R1} -o d_{barcode}.fastq -b ACGT -b TTTT
5|cannot write to standard output: No space left on device|{FULL}/summary.tsv|summary {R1} {R2}
5|cannot write to standard output: No space left on device|{FULL}/summary.json|summary {R1} --format json
5|cannot write to standard output: No space left on device|{FULL}/reads.fastq|convert {R1} -o -
5|cannot write to standard output: No space left on device|{FULL}/reads.fastq|convert {R1} {R2} -o c1.fastq -
5|cannot write to standard output: No space left on device|{FULL}/reads.fastq|slice {R1} {R2} -o s1.fastq.gz - --head 2000
5|cannot write to standard output: No space left on device|{FULL}/reads.fastq|downsample {R1} {R2} -o d1.tolp - --amount 0.9
5|cannot write to standard output: No space left on device|{FULL}/reads.fastq|filter {R1} {R2} -o f1.fastq - --threads 2
5|cannot write to standard output: No space left on device|{FULL}/reads.fastq|preprocess {R1} {R2} -o - a2.fastq --unpaired u1.fastq u2.fastq --report {SIDE}/p.json
CASES
  umount "$full"
else
  echo "SKIP: side files on a full disk: a tmpfs cannot be mounted (needs root)"
fi

# A device that takes nothing: standard output on /dev/full.
if [ -e /dev/full ]; then
  side_file_cases <<'CASES'
5|cannot write to standard output: No space left on device|/dev/full|preprocess {R1} {R2} -o a1.fastq a2.fastq --report {SIDE}/p.json
5|cannot write to standard output: No space left on device|/dev/full|filter {R1} -o f.fastq.gz
5|cannot write to standard output: No space left on device|/dev/full|demux {R1} {R2} -o d1_{barcode}.fastq d2_{barcode}.fastq -b ACGT
5|cannot write to standard output: No space left on device|/dev/full|summary {R1}
5|cannot write to standard output: No space left on device|/dev/full|summary {R1} --format json
5|cannot write to standard output: not all was written|/dev/full|convert --help
CASES
fi

# A report that cannot be created (its MultiQC file's name is a folder):
# status 3, and the reads and the report are gone too.
multiqc_file_is_a_folder() {
  rm -rf "${side:?}"/* && mkdir "$side/p_mqc.json"
  local status=0
  (cd "$side" && "$tolp" preprocess "$R1" -o a.fastq --report p.json > /dev/null 2> "$work/side.err") ||
    status=$?
  [ "$status" -eq 3 ] && grep -q "p_mqc.json: Is a directory" "$work/side.err" &&
    [ "$(ls -A "$side")" = p_mqc.json ] || { echo "status $status"; cat "$work/side.err"; ls -A "$side"; return 1; }
}
check "a MultiQC file that cannot be created" multiqc_file_is_a_folder

# Report paths that would overwrite the reads: refused before anything runs.
gzip -dc "$R1" > "$work/reads.json"
reads_json=$work/reads.json
while IFS='|' read -r message arguments; do
  arguments=${arguments//\{R1\}/$R1}
  arguments=${arguments//\{READS\}/$reads_json}
  # shellcheck disable=SC2086
  check "report path refused: $arguments" side_file_fails 2 "$message" /dev/null $arguments
done <<'CASES'
--output\[1\] and --report name the same file: x.json, x.json|preprocess {R1} -o x.json --report x.json
--output\[1\] and --report name the same file: x.json, ./x.json|preprocess {R1} -o x.json --report ./x.json
--unpaired\[2\] and --report name the same file: u2.json, u2.json|preprocess {R1} {R1} -o a1.fq a2.fq --unpaired u1.fq u2.json --report u2.json
--output\[1\] and the MultiQC file of --report name the same file: x_mqc.json, x_mqc.json|preprocess {R1} -o x_mqc.json --report x.json
output path is also an input: .*reads.json|preprocess {READS} -o a.fastq --report {READS}
CASES
check "the input given as a report is unchanged" cmp -s "$reads_json" <(gzip -dc "$R1")

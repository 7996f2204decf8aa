# Bad arguments end with a message on standard error and status 2, before
# any file is written; --help works for every subcommand.

# rejects_arguments MESSAGE ARGUMENT...: status 2, MESSAGE on stderr, and
# the folder for outputs stays empty.
rejects_arguments() {
  local message=$1
  shift
  local status=0
  rm -rf "$work/bad" && mkdir -p "$work/bad"
  (cd "$work/bad" && "$tolp" "$@" > "$work/bad.out" 2> "$work/bad.err") || status=$?
  [ "$status" -eq 2 ] || { echo "status $status"; cat "$work/bad.err"; return 1; }
  grep -qF -- "$message" "$work/bad.err" || { echo "stderr:"; cat "$work/bad.err"; return 1; }
  [ -z "$(ls -A "$work/bad")" ] || { echo "files left:"; ls -A "$work/bad"; return 1; }
}

while IFS='|' read -r message arguments; do
  # shellcheck disable=SC2086
  check "bad arguments: $arguments" rejects_arguments "$message" ${arguments//\{R1\}/$R1}
done <<'CASES'
A subcommand is required|
The following argument was not expected: --bogus|convert {R1} -o out.fastq --bogus
--output needs one path per input (2), not 1|convert {R1} {R1} -o out.fastq
--output is required|filter {R1}
--threads: Value 0 not in range|convert {R1} -o out.fastq --threads 0
blocksize must be between 1 and 65535|convert {R1} -o out.tolp --blocksize 70000
blocksize must be between 1 and 65535|convert {R1} -o out.tolp --blocksize 0
gzip_compress_level must be between 1 and 9|convert {R1} -o out.gz --gzip-level 10
tolp_compress_level must be between 1 and 22|convert {R1} -o out.tolp --tolp-level 0
Could not convert: --zstd-level = x.5|convert {R1} -o out.zst --zstd-level x.5
.mem paths exist only inside an R session|convert {R1} -o reads.mem
.mem paths exist only inside an R session|convert reads.mem -o out.fastq
"-" (standard input) can be given only once|convert - - -o a.fastq b.fastq
--unpaired cannot be "-" too|preprocess {R1} {R1} -o - - --unpaired - u.fastq
--unmerged cannot be "-" too|merge {R1} {R1} -o - --unmerged - -
--output cannot be "-"|demux {R1} -o - -b ACGT
--barcode is required|demux {R1} -o out_{barcode}.fastq
max_distance must be non-negative|demux {R1} -o out_{barcode}.fastq -b ACGT --max-distance -1
min_mean_quality must be non-negative|filter {R1} -o out.fastq --min-mean-quality -3
input: At Most 2 required but received 3|preprocess {R1} {R1} {R1} -o a.fastq b.fastq c.fastq
adapter|preprocess {R1} -o out.fastq --adapter ACGU
adapter|preprocess {R1} -o out.fastq --adapter ACGT --adapter ACGT
unpaired|preprocess {R1} -o out.fastq --unpaired a.fastq b.fastq
--max-n|preprocess {R1} -o out.fastq --max-n 1.5
quality_cutoff must be between 0 and 93|preprocess {R1} -o out.fastq --quality-cutoff 94
--umi-length requires --umi-from|preprocess {R1} -o out.fastq --umi-length 8
--umi-from: R3 not in|preprocess {R1} -o out.fastq --umi-from R3 --umi-length 8
umi length must be between 1 and 64|preprocess {R1} -o out.fastq --umi-from R1 --umi-length 65
umi from R2 needs paired input|preprocess {R1} -o out.fastq --umi-from R2 --umi-length 8
umi index reads are given exactly when the UMI is taken from them|preprocess {R1} -o out.fastq --umi-from index --umi-length 8
trim_front must be >= 0|preprocess {R1} -o out.fastq --trim-front -1
trim_tail must be one number, or two for pairs (R1's and R2's)|preprocess {R1} -o out.fastq --trim-tail 1 2
max_length must be Inf or a whole number >= 1|preprocess {R1} -o out.fastq --max-length 10.5
max_length must be >= min_length|preprocess {R1} -o out.fastq --max-length 10
low_complexity must be between 0 and 1|preprocess {R1} -o out.fastq --low-complexity 1.5
--report must be one path ending in .json|preprocess {R1} -o out.fastq --report counts.txt
--report must be one path ending in .json|preprocess {R1} -o out.fastq --report .json
--report is in a folder that does not exist: nowhere|preprocess {R1} -o out.fastq --report nowhere/r.json
give one of --head and --indices|slice {R1} -o out.fastq
--head excludes --indices|slice {R1} -o out.fastq --head 2 --indices 3
amount must between 0 and 1|downsample {R1} -o out.fastq --amount 2
error_rate must be >= 0 and < 1|preprocess {R1} -o out.fastq --error-rate 1
chunk_size must be >= 1|chunk {R1} -o part_ --chunk-size 0
--chunk-size: must be a whole number >= 0, not 0.5|chunk {R1} -o part_ --chunk-size 0.5
--chunk-size: must be a whole number >= 0, not -1|chunk {R1} -o part_ --chunk-size -1
--chunk-size: must be a whole number >= 0, not 1e3|chunk {R1} -o part_ --chunk-size 1e3
--chunk-size: is too large|chunk {R1} -o part_ --chunk-size 99999999999999999999999
--head: must be a whole number >= 1, not 1.5|slice {R1} -o out.fastq --head 1.5
--head: must be a whole number >= 1, not -2|slice {R1} -o out.fastq --head -2
--indices: must be a whole number >= 1, not 0|slice {R1} -o out.fastq --indices 1,0
--threads: Value 1.5 not in range|convert {R1} -o out.fastq --threads 1.5
--output cannot be "-"|demux {R1} {R1} -o - - -b ACGT
--output-prefix cannot be "-"|chunk {R1} {R1} -o - - --chunk-size 10
input: At least 2 required but received 1|merge {R1} -o merged.fastq
--unmerged: At least 2 required but received 1|merge {R1} {R1} -o merged.fastq --unmerged u.fastq
min_overlap must be >= 1|merge {R1} {R1} -o merged.fastq --min-overlap 0
max_mismatch_rate must be between 0 and 1|merge {R1} {R1} -o merged.fastq --max-mismatch-rate 1.5
--consensus-mode: foo not in|merge {R1} {R1} -o merged.fastq --consensus-mode foo
name the same file|merge {R1} {R1} -o merged.fastq --unmerged u.fastq merged.fastq
--adapter is required|trim-5p {R1} -o out.fastq
max_distance must be non-negative|trim-5p {R1} -o out.fastq -a ACGT --max-distance -1
--output needs one path per input (2), not 1|trim-5p {R1} {R1} -o out.fastq -a ACGT
--barcode is required|count {R1}
max_distance must be non-negative|count {R1} -b ACGT --max-distance -1
Could not convert: --max-distance = 1.5|count {R1} -b ACGT --max-distance 1.5
The following argument was not expected: --gzip-level|count {R1} -b ACGT --gzip-level 3
The following argument was not expected: --zstd-level|summary {R1} --zstd-level 3
--max-reads: must be a whole number >= 0, not -1|summary {R1} --max-reads -1
--min-overlap: must be a whole number >= 1, not 2.5|summary {R1} {R1} --min-overlap 2.5
--max-reads: must be a whole number >= 0, not -1|report --sample a {R1} -o page.html --max-reads -1
--amount is required|downsample {R1} -o out.fastq
--suffix: mem not in|chunk {R1} -o part_ --chunk-size 10 --suffix mem
--output-prefix cannot be "-"|chunk {R1} -o - --chunk-size 10
--format: xml not in|summary {R1} --format xml
FIFO outputs are unavailable on this platform|convert {R1} -o reads.fifo
FIFO inputs are unavailable on this platform|convert reads.fifo -o out.fastq
CASES

shows_help() {
  "$tolp" "$@" --help > "$work/help.out" 2> "$work/help.err" || return 1
  grep -q "^Usage: .*tolp $1" "$work/help.out" && grep -q -- "--threads" "$work/help.out" &&
    [ ! -s "$work/help.err" ]
}
for command in convert filter demux preprocess concat slice downsample chunk merge trim-5p count; do
  check "--help: $command" shows_help "$command"
done
check "--help: program" sh -c '"$0" --help | grep -q "^Subcommands:"' "$tolp"

# The version compiled in is the package's, from DESCRIPTION.
shows_version() {
  local version
  version=$(sed -n 's/^Version:[[:space:]]*//p' "$root/DESCRIPTION")
  [ "$("$tolp" --version)" = "tolp $version" ]
}
check "--version" shows_version

# Compression levels are options only where files are written; "- -" is
# explained where mates can be interleaved on standard output.
options_where_they_mean_something() {
  local command
  for command in summary count; do
    "$tolp" "$command" --help | grep -q -- "--gzip-level" && { echo "$command"; return 1; }
  done
  for command in convert filter preprocess slice downsample trim-5p merge; do
    "$tolp" "$command" --help | grep -q -- "--gzip-level" || { echo "$command"; return 1; }
    "$tolp" "$command" --help | grep -q -- 'interleaved' || { echo "$command"; return 1; }
  done
}
check "options shown where they mean something" options_where_they_mean_something

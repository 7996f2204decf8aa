# Every input format by every subcommand, in one grid. The first 40 reads
# of the sample (some with a comment in tag form) are written in each form
# the program reads; each subcommand must print and write on every form
# what it does on the plain FASTQ (FASTA: the same records without
# qualities), and the subcommands that read qualities must refuse FASTA by
# name, leaving nothing behind. Uses rejects_arguments from
# test_arguments.sh.

ft="$work/format_table"
mkdir -p "$ft"
ft_fastq="$ft/reads.fastq"
# Names up to the first space (as samtools import keeps them), and every
# fifth read with its first bases as a BC tag.
gzip -dc "$R1" | head -n 160 | awk '
  NR % 4 == 1 { name = $1; next }
  NR % 4 == 2 { if (((NR - 2) / 4) % 5 == 4) name = name "\tBC:Z:" substr($0, 1, 6)
                print name; print; next }
  { print }' > "$ft_fastq"

# fastq_as_fasta [WIDTH]: FASTQ on standard input as FASTA, the sequence
# wrapped at WIDTH bases when given.
fastq_as_fasta() {
  awk -v width="${1:-0}" '
    NR % 4 == 1 { print ">" substr($0, 2) }
    NR % 4 == 2 { if (width == 0) { print; next }
                  for (i = 1; i <= length($0); i += width) print substr($0, i, width) }'
}

declare -A ft_inputs=(
  [fastq]="$ft_fastq"
  [fastq.gz]="$ft/reads.fastq.gz"
  [fastq.zst]="$ft/reads.fastq.zst"
  [fa]="$ft/reads.fa"
  [fasta.gz wrapped]="$ft/reads.fasta.gz"
  [fna.zst]="$ft/reads.fna.zst"
  [bam by tolp]="$ft/tolp.bam"
  [tolp]="$ft/reads.tolp"
)
gzip -c "$ft_fastq" > "$ft/reads.fastq.gz"
zstd -q -c "$ft_fastq" > "$ft/reads.fastq.zst"
fastq_as_fasta < "$ft_fastq" > "$ft/reads.fa"
fastq_as_fasta 13 < "$ft_fastq" | gzip -c > "$ft/reads.fasta.gz"
zstd -q -c "$ft/reads.fa" > "$ft/reads.fna.zst"
"$tolp" convert "$ft_fastq" -o "$ft/tolp.bam"
"$tolp" convert "$ft_fastq" -o "$ft/reads.tolp"
if command -v samtools > /dev/null; then
  samtools import -T '*' -0 "$ft_fastq" -o "$ft/samtools.bam" 2> /dev/null &&
    samtools import -T '*' -0 "$ft_fastq" -O cram -o "$ft/samtools.cram" 2> /dev/null &&
    samtools view -h -o "$ft/samtools.sam" "$ft/samtools.bam" &&
    ft_inputs+=([bam by samtools]="$ft/samtools.bam" [cram by samtools]="$ft/samtools.cram"
                [sam]="$ft/samtools.sam")
fi

is_fasta() { [[ $1 =~ \.(fa|fasta|fna)(\.gz|\.zst)?$ ]]; }
no_qualities="needs base qualities, and a FASTA input has no qualities:"

# The subcommands, one per line: NAME|QUALITIES|ARGUMENTS, where {IN} is
# the input, {EXT} the output ending (.fa for a FASTA input, else .fastq)
# and {SUFFIX} the chunk format. QUALITIES "yes" marks those that read
# qualities.
ft_operations=$(cat <<'CASES'
convert|no|convert {IN} -o c{EXT}
chunk|no|chunk {IN} -o part --chunk-size 15 --suffix {SUFFIX}
slice|no|slice {IN} -o s{EXT} --indices 40 1 17 17
downsample|no|downsample {IN} -o d{EXT} --amount 0.4
demux|no|demux {IN} -o x_{barcode}{EXT} -b TAGCTAGC -b CTCTAGAG --max-distance 1
count|no|count {IN} -b TAGCTAGC -b AGATCGG --search-reverse-complement
trim-5p|no|trim-5p {IN} -o t{EXT} -a TAGCTAGC -a CTCTAGAG
concat|no|concat {IN} {IN} -o cat{EXT}
summary|yes|summary {IN}
summary --detail|yes|summary {IN} --detail --format json
filter|yes|filter {IN} -o f{EXT} --min-mean-quality 30
preprocess|yes|preprocess {IN} -o p{EXT} --adapter AGATCGGAAGAGC --min-length 100
CASES
)

# ft_run DIR INPUT THREADS ARGUMENTS: runs the subcommand in a fresh DIR,
# its standard output in DIR.out with the input's path replaced by INPUT.
ft_run() {
  local dir=$1 input=$2 threads=$3 arguments=$4 ext=.fastq suffix=fastq
  if is_fasta "$input"; then ext=.fa suffix=fa; fi
  arguments=${arguments//\{IN\}/$input}
  arguments=${arguments//\{EXT\}/$ext}
  arguments=${arguments//\{SUFFIX\}/$suffix}
  rm -rf "$dir" && mkdir -p "$dir"
  # shellcheck disable=SC2086
  (cd "$dir" && "$tolp" $arguments --threads "$threads" > "$dir.raw") || return 1
  sed "s|$input|INPUT|g" "$dir.raw" > "$dir.out"
}

# ft_same_as_fastq NAME FORM THREADS ARGUMENTS: the run on FORM prints
# what the run on the plain FASTQ prints and writes the same files, as
# FASTA for a FASTA input.
ft_same_as_fastq() {
  local name=$1 form=$2 threads=$3 arguments=$4
  local input=${ft_inputs[$form]} want="$ft/want" got="$ft/got"
  ft_run "$want" "$ft_fastq" "$threads" "$arguments" || return 1
  ft_run "$got" "$input" "$threads" "$arguments" || return 1
  cmp "$want.out" "$got.out" || return 1
  local file
  if is_fasta "$input"; then
    diff <(cd "$want" && ls | sed 's/\.fastq$/.fa/') <(cd "$got" && ls) || return 1
    for file in $(cd "$want" && ls); do
      cmp <(fastq_as_fasta < "$want/$file") "$got/${file%.fastq}.fa" || return 1
    done
  else
    diff <(cd "$want" && ls) <(cd "$got" && ls) || return 1
    for file in $(cd "$want" && ls); do
      cmp "$want/$file" "$got/$file" || return 1
    done
  fi
}

while IFS='|' read -r name qualities arguments; do
  for form in "${!ft_inputs[@]}"; do
    [ "$form" = fastq ] && continue
    input=${ft_inputs[$form]}
    if is_fasta "$input" && [ "$qualities" = yes ]; then
      # shellcheck disable=SC2086
      check "format table: $name refuses $form" rejects_arguments "$no_qualities $input" \
        ${arguments//\{IN\}/$input}
      continue
    fi
    for threads in 1 4; do
      check "format table: $name on $form at $threads threads gives what FASTQ gives" \
        ft_same_as_fastq "$name" "$form" "$threads" "$arguments"
    done
  done
done <<< "$ft_operations"

# Each input form converted to each output form reads back as the reads
# (without qualities for FASTA on either side); FASTA to an output that
# keeps qualities is refused.
ft_converts() {
  local input=$1 ending=$2 back=fastq
  rm -rf "$ft/converted" && mkdir -p "$ft/converted"
  "$tolp" convert "$input" -o "$ft/converted/out.$ending" || return 1
  if is_fasta "$input" || is_fasta "out.$ending"; then back=fa; fi
  "$tolp" convert "$ft/converted/out.$ending" -o "$ft/converted/back.$back" || return 1
  if [ "$back" = fa ]; then
    cmp <(fastq_as_fasta < "$ft_fastq") "$ft/converted/back.fa"
  else
    cmp "$ft_fastq" "$ft/converted/back.fastq"
  fi
}
for form in "${!ft_inputs[@]}"; do
  input=${ft_inputs[$form]}
  for ending in fastq fastq.gz fq.zst fa fasta.gz fna.zst bam tolp; do
    if is_fasta "$input" && ! is_fasta "out.$ending"; then
      check "format table: $form to .$ending refused" rejects_arguments "$no_qualities $input" \
        convert "$input" -o "out.$ending"
    else
      check "format table: $form to .$ending reads back" ft_converts "$input" "$ending"
    fi
  done
done

# Forms the stream tests leave out, through a pipe: a SAM, a BAM written
# by tolp, a wrapped FASTA in gzip.
ft_through_pipe() {
  local input=$1 threads=$2 ending=fastq
  if is_fasta "$input"; then ending=fa; fi
  rm -f "$ft/piped.$ending" "$ft/direct.$ending"
  "$tolp" convert "$input" -o "$ft/direct.$ending" || return 1
  cat "$input" | "$tolp" convert - -o "$ft/piped.$ending" --threads "$threads" || return 1
  cmp "$ft/direct.$ending" "$ft/piped.$ending"
}
for form in sam "bam by tolp" "fasta.gz wrapped"; do
  [ -n "${ft_inputs[$form]:-}" ] || continue
  for threads in 1 4; do
    check "format table: $form through a pipe at $threads threads" \
      ft_through_pipe "${ft_inputs[$form]}" "$threads"
  done
done

# Pairs: an interleaved file, plain or gzip, gives what the two files
# give; an interleaved FASTA too where qualities are not read, and is
# refused where they are. The pipe rows feed it on standard input.
gzip -dc "$R1" | head -n 80 > "$ft/pair_1.fastq"
gzip -dc "$R2" | head -n 80 > "$ft/pair_2.fastq"
# One record per line (fields joined by \001), the mates in turn, then
# back to four lines each.
paste -d '\n' <(paste -d $'\001' - - - - < "$ft/pair_1.fastq") \
  <(paste -d $'\001' - - - - < "$ft/pair_2.fastq") | tr '\001' '\n' > "$ft/pair.fastq"
gzip -c "$ft/pair.fastq" > "$ft/pair.fastq.gz"
fastq_as_fasta < "$ft/pair.fastq" > "$ft/pair.fa"

ft_pair_operations=$(cat <<'CASES'
convert|no|convert {IN} -o {M:c}
slice|no|slice {IN} -o {M:s} --head 7
count|no|count {IN} -b TAGCTAGC -b CTCTAGAG --max-distance 1
summary|yes|summary {IN}
filter|yes|filter {IN} -o {M:f} --min-mean-quality 30
preprocess|yes|preprocess {IN} -o {M:p} --adapter AGATCGGAAGAGC --min-length 100
merge|yes|merge {IN} -o merged.fastq --unmerged {M:u} --min-overlap 20
CASES
)

# ft_pair_run DIR MODE INPUT THREADS ARGUMENTS: MODE "two" names both
# mate files and writes {M:x} as x1.fastq x2.fastq; "one" reads INPUT
# ("-": pair.fastq on standard input) with --interleaved into x.EXT.
ft_pair_run() {
  local dir=$1 mode=$2 input=$3 threads=$4 arguments=$5 ext=fastq spelled="" word
  if is_fasta "$input"; then ext=fa; fi
  for word in $arguments; do
    case $word in
      "{IN}") if [ "$mode" = two ]; then word="$ft/pair_1.fastq $ft/pair_2.fastq"
              else word="--interleaved $input"; fi ;;
      "{M:"*"}") word=${word:3:-1}
                 if [ "$mode" = two ]; then word="${word}1.fastq ${word}2.fastq"
                 else word=$word.$ext; fi ;;
    esac
    spelled+=" $word"
  done
  rm -rf "$dir" && mkdir -p "$dir"
  if [ "$input" = - ]; then
    # shellcheck disable=SC2086
    (cd "$dir" && cat "$ft/pair.fastq" | "$tolp" $spelled --threads "$threads" > "$dir.raw") || return 1
  else
    # shellcheck disable=SC2086
    (cd "$dir" && "$tolp" $spelled --threads "$threads" > "$dir.raw") || return 1
  fi
  sed -e "s|$ft/pair_1.fastq|INPUT_1|g; s|$ft/pair_2.fastq|INPUT_2|g" \
    -e "s|$input|INPUT_1|g" "$dir.raw" > "$dir.out"
}

# ft_pair_same INPUT THREADS ARGUMENTS: the interleaved run prints what
# the two files' run prints (but names), and each file it writes holds
# the two files' mates in turn (merged reads are single: the same file).
ft_pair_same() {
  local input=$1 threads=$2 arguments=$3 want="$ft/pair_want" got="$ft/pair_got" file
  ft_pair_run "$want" two "$input" "$threads" "$arguments" || return 1
  ft_pair_run "$got" one "$input" "$threads" "$arguments" || return 1
  # Summaries name each input: the interleaved file stands for both.
  cmp <(sed 's/INPUT_2/INPUT_1/g' "$want.out") "$got.out" || return 1
  for file in $(cd "$got" && ls); do
    local stem=${file%.*} expected
    if [ -e "$want/$file" ]; then
      expected=$(cat "$want/$file")
    else
      expected=$(paste -d '\n' <(paste -d $'\001' - - - - < "$want/${stem}1.fastq") \
        <(paste -d $'\001' - - - - < "$want/${stem}2.fastq") | tr '\001' '\n')
    fi
    if is_fasta "$file"; then expected=$(fastq_as_fasta <<< "$expected"); fi
    [ "$expected" = "$(cat "$got/$file")" ] || { echo "differs: $file"; return 1; }
  done
}

while IFS='|' read -r name qualities arguments; do
  for input in "$ft/pair.fastq.gz" "$ft/pair.fa" -; do
    if is_fasta "$input" && [ "$qualities" = yes ]; then
      words=${arguments//\{IN\}/--interleaved $input}
      words=$(sed 's/{M:\([a-z]*\)}/\1.fa/g' <<< "$words")
      # shellcheck disable=SC2086
      check "format table: $name --interleaved refuses $(basename "$input")" \
        rejects_arguments "$no_qualities $input" $words
      continue
    fi
    for threads in 1 4; do
      check "format table: $name --interleaved $(basename -- "$input") at $threads threads gives what two files give" \
        ft_pair_same "$input" "$threads" "$arguments"
    done
  done
done <<< "$ft_pair_operations"

# preprocess --report writes the report tolp_preprocess(report = ) writes:
# the same files, and in them the same fields with the same values. Both
# runs write the same read outputs, so even the paths in the reports agree.

# same_report_as_r REPORT_NAME "PROGRAM ARGUMENTS" "R ARGUMENTS": the
# program runs first, then R over the same outputs, which compares.
same_report_as_r() {
  local report=$1 arguments=$2 r_arguments=$3
  local folder="$work/report"
  rm -rf "$folder" && mkdir -p "$folder/reads" "$folder/cli" "$folder/r"
  printf '' > "$folder/empty.fastq"
  local key
  for key in arguments r_arguments; do
    local text=${!key}
    text=${text//\{R1\}/$R1}
    text=${text//\{R2\}/$R2}
    text=${text//\{OUT\}/$folder/reads}
    text=${text//\{EMPTY\}/$folder/empty.fastq}
    printf -v "$key" '%s' "$text"
  done
  local -a words
  read -r -a words <<< "$arguments"
  "$tolp" preprocess "${words[@]}" --report "$folder/cli/$report" > /dev/null || return 1
  Rscript -e '
    args <- commandArgs(trailingOnly = TRUE)
    cli <- args[[1]]; r <- args[[2]]
    call <- sprintf("tolp::tolp_preprocess(%s, report = %s)", args[[4]],
                    deparse(file.path(r, args[[3]])))
    invisible(eval(parse(text = call)))
    files <- list.files(r)
    if (!identical(list.files(cli), files))
      stop("files: ", toString(list.files(cli)), " but R wrote ", toString(files))
    for (file in files) {
      got <- jsonlite::read_json(file.path(cli, file))
      want <- jsonlite::read_json(file.path(r, file))
      same <- all.equal(got, want, tolerance = 1e-12)
      if (!isTRUE(same)) stop(file, ": ", paste(same, collapse = "\n"))
    }
  ' "$folder/cli" "$folder/r" "$report" "$r_arguments"
}

while IFS='|' read -r report arguments r_arguments; do
  check "report same as R: $report, $arguments" same_report_as_r "$report" "$arguments" "$r_arguments"
done <<'CASES'
pairs.json|{R1} {R2} -o {OUT}/p1.fastq {OUT}/p2.fastq.gz --adapter AGATCGGAAGAGC --adapter agatcggaagagcg --quality-cutoff 25 --min-length 148 --max-n 0.05 --poly-g --unpaired {OUT}/u1.fastq {OUT}/u2.fastq|c("{R1}", "{R2}"), c("{OUT}/p1.fastq", "{OUT}/p2.fastq.gz"), adapter = c("AGATCGGAAGAGC", "agatcggaagagcg"), quality_cutoff = 25, min_length = 148, max_n = 0.05, poly_g = TRUE, unpaired = c("{OUT}/u1.fastq", "{OUT}/u2.fastq")
pairs_defaults.json|{R1} {R2} -o {OUT}/p1.fastq {OUT}/p2.fastq --threads 2|c("{R1}", "{R2}"), c("{OUT}/p1.fastq", "{OUT}/p2.fastq")
single_mqc.json|{R1} -o {OUT}/s.tolp|"{R1}", "{OUT}/s.tolp"
Single.JSON|{R1} -o {OUT}/s.fastq --adapter AGATCGGAAGAGC --quality-cutoff-5 20 --error-rate 0.2 --min-overlap 5 --max-n 2 --threads 2|"{R1}", "{OUT}/s.fastq", adapter = "AGATCGGAAGAGC", quality_cutoff_5 = 20, error_rate = 0.2, min_overlap = 5, max_n = 2
no_reads.json|{EMPTY} -o {OUT}/e.fastq --min-length 0|"{EMPTY}", "{OUT}/e.fastq", min_length = 0
pairs_umi.json|{R1} {R2} -o {OUT}/p1.fastq {OUT}/p2.fastq --umi-from index --umi-index {R1} --umi-length 8 --umi-skip 2 --trim-front 3 --trim-tail 0 2 --max-length 146 --quality-cutoff 30 --low-complexity 0.7 --threads 2|c("{R1}", "{R2}"), c("{OUT}/p1.fastq", "{OUT}/p2.fastq"), umi = list(from = "index", length = 8, skip = 2, index = "{R1}"), trim_front = 3, trim_tail = c(0, 2), max_length = 146, quality_cutoff = 30, low_complexity = 0.7
single_umi.json|{R1} -o {OUT}/s.fastq --umi-from R1 --umi-length 10 --trim-tail 2 --adapter AGATCGGAAGAGC|"{R1}", "{OUT}/s.fastq", umi = list(from = "R1", length = 10), trim_tail = 2, adapter = "AGATCGGAAGAGC"
CASES

# The report goes beside the reads' counts, which still reach standard
# output, and names the files written.
report_and_counts() {
  local folder="$work/report_counts"
  rm -rf "$folder" && mkdir -p "$folder"
  "$tolp" preprocess "$R1" -o "$folder/out.fastq" --report "$folder/A.json" > "$folder/counts.tsv" ||
    return 1
  head -n 1 "$folder/counts.tsv" | grep -q "^section" &&
    [ "$(ls "$folder" | tr '\n' ' ')" = "A.json A_mqc.json A_tolp_preprocess_general_stats_mqc.json counts.tsv out.fastq " ] &&
    python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); assert r["sample"] == "A" and r["data"].keys() == {"A"}, r["sample"]; assert all(json.load(open(f))["data"].keys() == {"A"} for f in sys.argv[2:])' \
      "$folder/A.json" "$folder/A_mqc.json" "$folder/A_tolp_preprocess_general_stats_mqc.json"
}
check "report: beside the counts, sample named after the file" report_and_counts

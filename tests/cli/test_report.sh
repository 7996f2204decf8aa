# tolp report writes the page of tolp_report(): the same data and page (but
# for how plotly.js is compressed), self-contained, refusing what it
# cannot show and leaving no page when it fails.

report_dir=$work/report
mkdir -p "$report_dir"

# The page without its compressed plotly.js line.
page_without_plotly() { grep -v '<script id="plotly-deflate"' "$1"; }

# The same samples give the page of tolp_report(), byte for byte apart from
# plotly.js's compression and the minute the page was made.
same_page_as_r() {
  "$tolp" report --sample pair "$R1" "$R2" --sample "single <1>" "$R1" --max-reads 700 \
    --title "Run & co" -o "$report_dir/cli.html" --threads 2 || return 1
  Rscript -e '
    a <- commandArgs(TRUE)
    tolp::tolp_report(list(pair = c(a[1], a[2]), "single <1>" = a[1]), a[3], title = "Run & co",
                      max_reads = 700, threads = 2)' "$R1" "$R2" "$report_dir/r.html" || return 1
  diff <(page_without_plotly "$report_dir/r.html" | grep -v '"made":') \
       <(page_without_plotly "$report_dir/cli.html" | grep -v '"made":') > "$report_dir/diff" ||
    { head -20 "$report_dir/diff"; return 1; }
  grep -q '<title>Run &amp; co</title>' "$report_dir/cli.html" &&
    grep -q '"name": "single \\u003c1>"' "$report_dir/cli.html"
}

# No address and no other file: plotly.js is inside, deflated, and inflates
# to plotly.js itself.
self_contained_page() {
  ! grep -q -E 'https?://|<link|src=|href=' "$report_dir/cli.html" || return 1
  Rscript -e '
    text <- readLines(commandArgs(TRUE)[1], warn = FALSE)
    packed <- grep("^<script id=\"plotly-deflate\"", text, value = TRUE)
    packed <- sub("<[^>]*>$", "", sub("^<[^>]*>", "", packed))
    script <- rawToChar(memDecompress(jsonlite::base64_dec(packed), "gzip"))
    stopifnot(startsWith(script, "/**\n* plotly.js v"))' "$report_dir/cli.html"
}

# report_fails STATUS MESSAGE ARGUMENT...: the run fails with STATUS,
# saying MESSAGE, and leaves $report_dir/bad.html unwritten.
report_fails() {
  local expected=$1 message=$2 status=0
  shift 2
  rm -f "$report_dir"/bad.html*
  "$tolp" report "$@" 2> "$work/report.err" || status=$?
  [ "$status" -eq "$expected" ] || { echo "status $status"; cat "$work/report.err"; return 1; }
  grep -q -e "$message" "$work/report.err" || { cat "$work/report.err"; return 1; }
  [ -z "$(find "$report_dir" -name 'bad.html*')" ]
}

bad=$report_dir/bad.html
check "report: same page as tolp_report()" same_page_as_r
check "report: self-contained page" self_contained_page
check "report: no plotly.js" report_fails 3 "r-cran-plotly" --sample a "$R1" -o "$bad" \
  --plotly-js "$work/none.js"
# The environment names plotly.js when the option does not.
plotly_from_environment() {
  TOLP_PLOTLY_JS="$work/none.js" report_fails 3 "TOLP_PLOTLY_JS" --sample a "$R1" -o "$bad" &&
    TOLP_PLOTLY_JS="$work/none.js" "$tolp" report --sample a "$R1" -o "$report_dir/given.html" \
      --plotly-js "$(Rscript -e 'cat(tolp:::plotly_js_path())')"
}
check "report: plotly.js from the environment" plotly_from_environment
# ... and the template folder.
template_from_environment() {
  cp -r "$root/inst/report" "$work/template" &&
    echo "/* local style */" >> "$work/template/report.css" &&
    TOLP_REPORT_DIR="$work/template" "$tolp" report --sample a "$R1" -o "$report_dir/local.html" &&
    grep -q "local style" "$report_dir/local.html"
}
check "report: template from the environment" template_from_environment
check "report: no template" report_fails 3 "report.html" --sample a "$R1" -o "$bad" \
  --report-dir "$work"
check "report: page is an input" report_fails 2 "output path is also an input" \
  --sample a "$R1" -o "$R1"
check "report: a name twice" report_fails 2 "two samples are named a" \
  --sample a "$R1" --sample a "$R2" -o "$bad"
check "report: too many files" report_fails 2 "one or two files" \
  --sample a "$R1" "$R2" "$R1" -o "$bad"
check "report: standard input twice" report_fails 2 "can be read only once" \
  --sample a - --sample b - -o "$bad"
# One sample may come from standard input, gzip-compressed or not.
report_from_stdin() {
  "$tolp" report --sample piped - -o "$report_dir/stdin.html" < "$R1" &&
    grep -q '"piped"' "$report_dir/stdin.html"
}
check "report: a sample from standard input" report_from_stdin
check "report: a missing input" report_fails 3 "missing.fastq" \
  --sample a "$work/missing.fastq" -o "$bad"
check "report: a folder that is not there" report_fails 3 "no_folder" \
  --sample a "$R1" -o "$report_dir/no_folder/bad.html"

# The page opens in Chromium without a console error and draws its figures.
page_draws() {
  chromium --headless --disable-gpu --no-sandbox --virtual-time-budget=10000 \
    --enable-logging=stderr --v=0 --dump-dom "file://$report_dir/cli.html" \
    > "$report_dir/dom.html" 2> "$report_dir/chromium.log" || return 1
  ! grep CONSOLE "$report_dir/chromium.log" &&
    grep -q '<body data-drawn="yes">' "$report_dir/dom.html" &&
    grep -q 'class="main-svg"' "$report_dir/dom.html"
}
if command -v chromium > /dev/null; then
  check "report: Chromium draws the page" page_draws
fi

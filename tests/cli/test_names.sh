# Barcodes become parts of file names: one that could leave the output
# folder, hide a file or mean something else to a shell, and a repeated
# one, end the run with status 2 and a message that shows the value,
# before any file is created, emptied or replaced inside or outside the
# output folder.

# refuses_barcodes MESSAGE BARCODE...: demux into names/out/{barcode}.fastq,
# beside a file names/ACGT.fastq that "../ACGT" would name.
refuses_barcodes() {
  local message=$1
  shift
  local names="$work/names" status=0 barcode
  local arguments=()
  for barcode in "$@"; do arguments+=(-b "$barcode"); done
  rm -rf "$names" && mkdir -p "$names/out"
  echo kept > "$names/ACGT.fastq"
  (cd "$names/out" && "$tolp" demux "$R1" -o '{barcode}.fastq' "${arguments[@]}" \
     > "$work/names.out" 2> "$work/names.err") || status=$?
  [ "$status" -eq 2 ] || { echo "status $status"; cat "$work/names.err"; return 1; }
  grep -qF -- "$message" "$work/names.err" || { echo "stderr:"; cat "$work/names.err"; return 1; }
  [ -z "$(ls -A "$names/out")" ] || { echo "files left:"; ls -A "$names/out"; return 1; }
  [ "$(cd "$names" && find . | sort | tr '\n' ' ')" = ". ./ACGT.fastq ./out " ] ||
    { echo "files outside the output folder:"; (cd "$names" && find .); return 1; }
  [ "$(cat "$names/ACGT.fastq")" = kept ] || { echo "ACGT.fastq was changed"; return 1; }
}

iupac='barcodes must be upper-case IUPAC letters (ACGTURYSWKMBDHVN): '
check "hostile barcode: ../../evil" refuses_barcodes "$iupac\"../../evil\"" ACGT ../../evil
check "hostile barcode: ../ACGT" refuses_barcodes "$iupac\"../ACGT\"" ../ACGT
check "hostile barcode: AC GT" refuses_barcodes "$iupac\"AC GT\"" 'AC GT'
check "hostile barcode: A*" refuses_barcodes "$iupac\"A*\"" 'A*'
check "hostile barcode: ACGT/" refuses_barcodes "$iupac\"ACGT/\"" ACGT/
check "hostile barcode: lower case" refuses_barcodes "$iupac\"acgt\"" acgt
check "hostile barcode: empty" refuses_barcodes "barcodes must not be empty strings" ''
check "hostile barcode: repeated" refuses_barcodes \
  'barcodes must be distinct: "ACGT" is given more than once' ACGT TTGG ACGT

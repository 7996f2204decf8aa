#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking tolp
# need. Idempotent, and quick when everything is already there.
set -euo pipefail

packages=(
  r-base-dev r-cran-rcpp r-cran-testthat r-cran-withr r-cran-processx r-cran-roxygen2
  r-cran-knitr r-cran-rmarkdown r-cran-jsonlite r-cran-ggplot2 r-cran-htmltools r-cran-cli r-cran-plotly
  r-bioc-shortread r-bioc-biostrings r-bioc-biocparallel multiqc snakemake chromium
  libtbb-dev libzstd-dev zlib1g-dev libedlib-dev libdeflate-dev libisal-dev libhts-dev
  tabix samtools zstd
  cmake g++ make libgtest-dev libcli11-dev pkg-config rsync
)
if [ "${1:-}" = "--bench" ]; then
  packages+=(seqkit pigz isal xz-utils time cutadapt fastp flash fastqc ea-utils axe-demultiplexer
             bbmap)
  # FASTQ files that Debian packages ship (examples and test data of peer
  # tools), read by bench/shortread_encodings.R; each package is small.
  packages+=(seqkit-examples adapterremoval-examples any2fasta-examples artfastqgenerator-examples
             bowtie2-examples bwa emboss-test filtlong-data gasic-examples kallisto-examples
             mindthegap-examples minia prinseq-lite-examples python-biopython-doc python-pysam-tests
             python3-screed qcat-examples rapmap-example-data samtools-test seqprep-data seqtk
             shovill-examples spades staden-io-lib-examples trimmomatic umis-examples
             unicycler-data velvet-tests)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update -q
$sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"

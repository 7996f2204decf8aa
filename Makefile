# tolp: build, test, demo, check and benchmark. Every target installs what
# it needs first, so each works on a fresh Debian machine.

RLIB      := $(CURDIR)/.Rlib
BUILD     := $(CURDIR)/build
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
R_ENV     := R_LIBS=$(RLIB) R_LIBS_USER=$(RLIB) MAKEFLAGS=-j$(JOBS)
RSCRIPT   := $(R_ENV) Rscript

.PHONY: deps install demo test test-cpp test-r check bench docs tsan fuzz clean

deps:
	@bash tools/install-deps.sh

$(RLIB):
	mkdir -p $(RLIB)

# Packages are built from copies under $(BUILD), so object files never land
# in src/ and several builds (each with its own BUILD and RLIB) can run at once.
install: deps $(RLIB)
	mkdir -p $(BUILD)/pkg
	rsync -a --delete platform/edlibR/ $(BUILD)/pkg/edlibR/ 2>/dev/null || true
	if [ -d platform/edlibR ]; then $(R_ENV) R CMD INSTALL --no-multiarch --library=$(RLIB) \
	  $(BUILD)/pkg/edlibR > $(BUILD)/install-edlibR.log 2>&1 || { cat $(BUILD)/install-edlibR.log; exit 1; }; fi
	rsync -a --delete --exclude /.git --exclude '/.Rlib*' --exclude '/build*' --exclude /platform \
	  --exclude /bench/data --exclude '*.o' --exclude '*.dep' --exclude '*.so' ./ $(BUILD)/pkg/tolp/
	$(R_ENV) R CMD INSTALL --no-multiarch --library=$(RLIB) $(BUILD)/pkg/tolp > $(BUILD)/install.log 2>&1 \
	  || { cat $(BUILD)/install.log; exit 1; }

demo: install cli
	$(RSCRIPT) tools/demo.R
	@echo "== the same filter from the command line (build/bin/tolp)"
	$(BUILD)/bin/tolp filter inst/extdata/sample_R1.fastq.gz inst/extdata/sample_R2.fastq.gz \
	  -o $(BUILD)/demo/cli_filtered_R1.fastq.gz $(BUILD)/demo/cli_filtered_R2.fastq.gz

test: install
	@bash tools/run-tests.sh

test-cpp: deps
	cmake -S tests/cpp -B $(BUILD)/cpp -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	cmake --build $(BUILD)/cpp -j$(JOBS)
	cd $(BUILD)/cpp && ctest --output-on-failure -j$(JOBS)

test-r: install
	$(RSCRIPT) tests/run-tests.R

docs: deps
	$(RSCRIPT) -e "roxygen2::roxygenise(load_code = roxygen2::load_source)"

# Fails on any ERROR or WARNING of R CMD check (NOTEs are printed).
check: install
	rm -rf $(BUILD)/check && mkdir -p $(BUILD)/check
	cd $(BUILD)/check && $(R_ENV) R CMD build $(CURDIR) && \
	  $(R_ENV) _R_CHECK_FORCE_SUGGESTS_=false R CMD check --no-manual tolp_*.tar.gz
	@! grep -E "^Status: .*(ERROR|WARNING)" $(BUILD)/check/tolp.Rcheck/00check.log

bench: install
	bash tools/install-deps.sh --bench
	bash bench/run.sh

# The C++ engine tests under ThreadSanitizer (builds an instrumented oneTBB
# from Debian's source package on first use).
tsan: deps
	bash tests/cpp/tsan.sh $(BUILD)/tsan

# libFuzzer targets with AddressSanitizer and UBSan; FUZZ_SECONDS per target.
FUZZ_SECONDS ?= 600
fuzz: deps
	bash tests/fuzz/build.sh -o $(BUILD)/fuzz -j $(JOBS)
	for t in $(BUILD)/fuzz/fuzz_*; do name=$${t##*/fuzz_}; \
	  $$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    $(BUILD)/fuzz/corpus/$$name tests/fuzz/corpus/$$name || exit 1; done

clean:
	rm -rf $(BUILD) $(BUILD)/install.log src/*/*.o src/*.o src/*.so

# The command-line program build/bin/tolp: the R-free engine without R.
PREFIX ?= /usr/local
.PHONY: cli install-cli
cli: deps
	cmake -S cli -B $(BUILD)/cli -DCMAKE_BUILD_TYPE=Release -DTOLP_BIN_DIR=$(BUILD)/bin > /dev/null
	cmake --build $(BUILD)/cli -j$(JOBS)

# The installed program finds the report's template where this installs
# it, so it is built on its own with that folder recorded.
REPORT_SHARE = $(PREFIX)/share/tolp/report
install-cli: deps
	cmake -S cli -B $(BUILD)/cli-install -DCMAKE_BUILD_TYPE=Release \
	  -DTOLP_BIN_DIR=$(BUILD)/cli-install/bin -DTOLP_REPORT_DIR=$(REPORT_SHARE) > /dev/null
	cmake --build $(BUILD)/cli-install -j$(JOBS)
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(REPORT_SHARE)
	install -m 755 $(BUILD)/cli-install/bin/tolp $(DESTDIR)$(PREFIX)/bin/tolp
	install -m 644 inst/report/report.html inst/report/report.css inst/report/report.js \
	  $(DESTDIR)$(REPORT_SHARE)

# A thin driver over CMake: `make` builds, `make test` builds and runs every test,
# `make run` builds and shows the manual.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: pictures all build test test-sanitize run install clean format format-check lint long-functions fuzz bench fuzz-build fuzz-replay fuzz-merge

all: build

# Installs what a goal needs and is missing (Debian and Ubuntu); `make run SETUP=:` skips it.
SETUP ?= scripts/setup.sh

# The configure counts as done only once it has written the Makefile, so a configure that
# failed is run again next time.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

$(BUILD)/Makefile:
	$(CONFIGURE)

build: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

# The tests need GoogleTest: a build configured without them (by `make run`) is switched on.
test:
	$(SETUP) test
	@if [ ! -f $(BUILD)/Makefile ] || ! grep -q '^SELFDOC_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt; then \
	  set -x; $(CONFIGURE) -DSELFDOC_TESTS=ON; fi
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	$(SETUP) test
	@[ -f $(SANITIZE_BUILD)/Makefile ] || { set -x; cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug \
	  -DSELFDOC_SANITIZE=ON -DSELFDOC_TESTS=ON $(CMAKE_FLAGS); }
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) --target bench

# Builds only the documents and the program that makes them; a first configure leaves the
# tests out, so that no test framework is needed to read the manual.
run:
	$(SETUP) run
	@[ -f $(BUILD)/Makefile ] || { set -x; $(CONFIGURE) -DSELFDOC_TESTS=OFF; }
	cmake --build $(BUILD) -j $(JOBS) --target deliverables
	$(BUILD)/manual

install: build
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

# Every C++ source in the layout of .clang-format: `make format` rewrites them, `make
# format-check` (which CI runs) only fails, naming each line that differs.
CLANG_FORMAT ?= clang-format
FORMATTED = find src tests bench fuzz -name '*.cc' -o -name '*.hh'

format:
	$(FORMATTED) | xargs $(CLANG_FORMAT) -i

format-check:
	$(FORMATTED) | xargs $(CLANG_FORMAT) --dry-run --Werror

# clang-tidy over every source of src/ that the build compiles, with the checks of .clang-tidy
# (any finding fails); it reads the compile commands of $(BUILD), so it builds first. The
# warnings only GCC knows (-Wlogical-op ...) are no finding of clang's.
RUN_CLANG_TIDY ?= run-clang-tidy-14
CLANG_TIDY ?= clang-tidy-14

lint: build
	$(RUN_CLANG_TIDY) -clang-tidy-binary $(CLANG_TIDY) -extra-arg=-Wno-unknown-warning-option -p $(BUILD) -j $(JOBS) -quiet '$(CURDIR)/src/' >$(BUILD)/lint.log 2>&1 \
	  || { grep -E 'warning:|error:' $(BUILD)/lint.log | sort -u; echo "lint: findings above (all of it in $(BUILD)/lint.log)"; exit 1; }
	@echo "lint: no findings"

# Lists every function of src/ longer than `make lint` allows (60 lines, in .clang-tidy; a
# table or a help text is let through by a NOLINT that says so), with its length.
long-functions: build
	scripts/long_functions.sh $(BUILD)

# libFuzzer targets (clang, ASan, UBSan) in their own build; `make fuzz` runs each for
# FUZZ_SECONDS, the four side by side on one core each (FUZZ_FORK=N: N processes each).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

$(FUZZ_BUILD)/Makefile:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DSELFDOC_FUZZ=ON -DSELFDOC_SANITIZE=ON -DSELFDOC_TESTS=OFF $(CMAKE_FLAGS)

fuzz-build: $(FUZZ_BUILD)/Makefile
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_package_reader fuzz_viewer fuzz_engines fuzz_key_decoder

fuzz: fuzz-build
	fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Folds what `make fuzz` found into fuzz/corpus, minimized.
fuzz-merge: fuzz-build
	fuzz/merge_corpora.sh $(FUZZ_BUILD)

# Replays the fuzz corpora and the hostile files through the ordinary build, without libFuzzer.
fuzz-replay: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -R '^fuzz_replay_|BadFiles'

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)

# The README's pictures of the manual and the catalogue, redrawn by the build: `make pictures`
# names each that would change, and
# `make pictures SELFDOC_UPDATE_GOLDEN=yes` copies them here once they are looked at.
pictures: build
	@[ -d $(BUILD)/pictures ] || { echo "this build draws no pictures: it needs fonts-pc and python3-fonttools"; exit 1; }
	@mkdir -p docs/pictures; changed=0; \
	for picture in $(BUILD)/pictures/*.png; do \
	  kept=docs/pictures/$$(basename $$picture); \
	  cmp -s $$picture $$kept && continue; changed=1; \
	  if [ -f $$kept ]; then echo "$$kept differs from $$picture: look at both in an image viewer"; \
	  else echo "$$picture is new: look at it in an image viewer"; fi; \
	  if [ "$(SELFDOC_UPDATE_GOLDEN)" = yes ]; then cp $$picture $$kept && echo "wrote $$kept"; fi; \
	done; \
	if [ $$changed = 1 ] && [ "$(SELFDOC_UPDATE_GOLDEN)" != yes ]; then \
	  echo "nothing written: make pictures SELFDOC_UPDATE_GOLDEN=yes writes them, once they look right"; exit 1; fi

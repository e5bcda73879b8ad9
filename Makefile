# The commands: `make run`, `make web`, `make check` and `make test`.
# What the targets print is what a user reads: no directory lines of the
# makes that cmake starts below this one.
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Most tests wait on clocks (the opening picture, a printer's time-out), not
# on the processor: ctest runs eight of them at once for each core (the
# native tests on two cores: 17 s, against 32 s at four a core), at most 24.
TEST_JOBS ?= $(shell n=$$(expr $(JOBS) \* 8); [ $$n -le 24 ] || n=24; echo $$n)
BUILD := build
ASAN := build-asan
FUZZ := build-fuzz
# Seconds each fuzz target runs in `make test` (all at once) and, by hand,
# in `make fuzz-long SECONDS=...`.
FUZZ_SECONDS ?= 20
SECONDS ?= 600
RUNDIR := $(BUILD)/run
WEB := build-web
WEB_PORT ?= 8080
# emcc runs its JavaScript parts on node.js with Debian's own modules.
EMENV := NODE_PATH=/usr/share/nodejs
# The tree of `make test` and `make bench`: the program with its tests, and
# its benchmarks built only by `make bench`. `make run` and `make install`
# build only what they need in it, and configure it plainly when it is new.
# The native tree is compiled with the options the Debian package is built
# with (dpkg-buildflags, with the hardening that debian/rules asks for), so
# that the tests run the very objects the package ships and the package's
# build takes them from the compiler cache; without dpkg-dev, as CMake's
# RelWithDebInfo. Read when a recipe runs, once `make deps` has installed
# dpkg-dev.
DEB_HARDENING = $(shell sed -n 's/^export DEB_BUILD_MAINT_OPTIONS = //p' debian/rules)
DEB_FLAGS = $(strip $(foreach kind,CXXFLAGS CPPFLAGS,\
  $(shell DEB_BUILD_MAINT_OPTIONS='$(DEB_HARDENING)' dpkg-buildflags --get $(kind) 2>/dev/null)))
# In double quotes: the stages run their commands inside sh -c '...'.
BUILD_TYPE = $(if $(DEB_FLAGS),-DCMAKE_BUILD_TYPE=None "-DCMAKE_CXX_FLAGS=$(DEB_FLAGS)",-DCMAKE_BUILD_TYPE=RelWithDebInfo)
WORK_OPTIONS := -DBUILD_TESTING=ON -DRUNA_BENCH=ON
# In the trees that only the tests use, the program is compiled a library
# at a time (CMake's unity build, the test programs file by file), which
# takes much less time from nothing; the native tree, which a change is
# built in again and again, file by file. The sanitized program at -O1, as
# AddressSanitizer's own advice has it: its tests take half the processor
# time they take at -O0, and it compiles in no more. In double quotes, as
# the stages run their commands inside sh -c '...'.
ASAN_OPTIONS_CMAKE := -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DRUNA_SANITIZE=ON -DBUILD_TESTING=ON \
  -DCMAKE_UNITY_BUILD=ON
FUZZ_OPTIONS_CMAKE := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DRUNA_FUZZ=ON \
  -DRUNA_SANITIZE=ON -DCMAKE_UNITY_BUILD=ON

.PHONY: run check test deps deps-run deps-web deps-pictures build build-run build-asan install uninstall clean bench \
  fuzz fuzz-run fuzz-long web web-run web-first-edition test-web browser-packages deb package-test screenshots

# The packages for running alone, and for everything.
deps-run:
	@sh scripts/install-deps.sh run

deps-web:
	@sh scripts/install-deps.sh web

deps:
	@sh scripts/install-deps.sh test

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(BUILD_TYPE)

build-run: deps-run $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target runa runadata datafiles

# Configured every time: a tree that `make run` configured plainly gets its
# tests and benchmarks here.
build: deps
	cmake -S . -B $(BUILD) $(BUILD_TYPE) $(WORK_OPTIONS)
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN) $(ASAN_OPTIONS_CMAKE)
	cmake --build $(ASAN) -j $(JOBS)

# The quick loop for a change: the native tree and its tests.
check: build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(TEST_JOBS)

# RUNA says itself how a run ended that was not left through the menu (the
# error, where its record is); its status is not make's to report as a
# failure of the build.
run: build-run
	@echo "cd $(RUNDIR) && ../runa"
	@cd $(RUNDIR) && ../runa || true

# The web page: a static site in build-web/site, compiled with emscripten;
# the data compiler and the fonts come from the native build in build/.
WEB_NATIVE_TARGETS := runadata runa_font runa_font16 icons
WEB_CONFIGURE = $(EMENV) emcmake cmake -S hosts/web -B $(WEB) -DRUNA_NATIVE_BUILD=$(abspath $(BUILD)) >/dev/null
web: deps-web $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(WEB_NATIVE_TARGETS)
	$(WEB_CONFIGURE)
	$(EMENV) cmake --build $(WEB) -j $(JOBS)
	@echo "The site is in $(WEB)/site/: put that folder on any web server."

web-run: web
	node hosts/web/serve.mjs $(WEB)/site $(WEB_PORT)

# The browser tests' packages (puppeteer-core), as the lockfile has them.
browser-packages:
	@cd tests/hosts/web && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; }

# The page in headless chromium, each step compared with the headless host
# (whose side, runa_web_oracle, the test build makes).
# The test files run side by side, as their journeys do: they mostly wait
# on the program's own pauses.
WEB_TEST_JOBS ?= 4
WEB_TESTS = RUNA_SITE=$(abspath $(WEB))/site RUNA_ORACLE=$(abspath $(BUILD))/tests/hosts/web/runa_web_oracle \
  node --test --test-concurrency=$(WEB_TEST_JOBS) tests/hosts/web/*.test.mjs
test-web: web build browser-packages
	$(WEB_TESTS)

# Installs under PREFIX (default /usr/local): the program, its data, the
# data tool, the manual pages, the desktop entry and the icon. `make
# uninstall` with the same PREFIX takes away what that puts there.
PREFIX ?= /usr/local
install: build-run
	cmake --build $(BUILD) -j $(JOBS) --target icons
	cmake --install $(BUILD) --prefix $(PREFIX)

uninstall: build-run
	cmake --build $(BUILD) -j $(JOBS) --target icons
	cmake -DRUNA_BUILD=$(abspath $(BUILD)) -DRUNA_PREFIX=$(abspath $(PREFIX)) -P cmake/uninstall.cmake

# The README's pictures of the program's screens (docs/screen-*.png), made
# again from the program itself. The tree is configured as `make build`
# configures it, but only the picture maker is built.
PICTURE_PACKAGES := libgtest-dev libgmock-dev libvterm-dev libsixel-dev
deps-pictures:
	@sh scripts/install-deps.sh run $(PICTURE_PACKAGES)

screenshots: deps-pictures
	cmake -S . -B $(BUILD) $(BUILD_TYPE) $(WORK_OPTIONS)
	cmake --build $(BUILD) -j $(JOBS) --target runa-screenshots
	$(BUILD)/bench/runa-screenshots docs

# The Debian package, built unsigned from a copy of the tree (the files git
# knows or would add) so that the tree itself stays clean, and compiled
# through ccache as the work trees are. Without checks
# by default, as `make test` has run them already; `make deb
# DEB_BUILD_OPTIONS=` builds and runs the tests inside the package build.
VERSION := $(shell sed -n 's/^project(runa .*VERSION \([0-9.]*\)).*/\1/p' CMakeLists.txt)
DEB := build-deb
DEB_SOURCE := $(DEB)/runa-$(VERSION)
DEB_FILE = $(DEB)/runa_$(VERSION)_$(shell dpkg --print-architecture).deb
DEB_BUILD_OPTIONS ?= nocheck
# The user's own compiler cache: the package build gives its tools a home
# of their own, which it empties every time.
CCACHE_DIR ?= $(shell ccache -k cache_dir 2>/dev/null)
deb:
	@sh scripts/install-deps.sh $(if $(filter nocheck,$(DEB_BUILD_OPTIONS)),run,test) debhelper dpkg-dev
	rm -rf $(DEB_SOURCE) $(DEB)/runa_$(VERSION)_* $(DEB)/runa-dbgsym_$(VERSION)_*
	mkdir -p $(DEB_SOURCE)
	git ls-files -z -co --exclude-standard | tar --null -T - --ignore-failed-read -cf - | tar -xf - -C $(DEB_SOURCE)
	cd $(DEB_SOURCE) && RUNA_CCACHE=ON CCACHE_DIR="$(CCACHE_DIR)" DEB_BUILD_OPTIONS="$(DEB_BUILD_OPTIONS) parallel=$(JOBS)" \
	  dpkg-buildpackage -us -uc -b $(if $(filter nocheck,$(DEB_BUILD_OPTIONS)),-Pnocheck)
	@echo "built $(DEB_FILE)"

# The built package: what lintian says of it (no error and no warning
# allowed), and the package unpacked into a temporary root and run from
# there in a pseudo-terminal.
PACKAGE_TESTS = lintian --info --display-info --fail-on error,warning $(DEB_FILE) && \
  RUNA_PACKAGE=$(DEB_FILE) $(BUILD)/tests/package/test_package
package-test: deb build
	$(PACKAGE_TESTS)

# The fuzz targets: clang with libFuzzer, AddressSanitizer and UBSan.
fuzz: deps
	cmake -S . -B $(FUZZ) $(FUZZ_OPTIONS_CMAKE)
	cmake --build $(FUZZ) -j $(JOBS) --target fuzzers

fuzz-run: fuzz
	sh tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS)

fuzz-long: fuzz
	sh tests/fuzz/run.sh $(FUZZ) $(SECONDS)

# `make test`: every stage below, as many at once as their order allows,
# the compilers of all of them sharing $(JOBS) processes (make's job
# server; the test stages mostly wait on clocks). Each stage's output comes
# whole when it ends, and it goes on to the end whatever fails; the last
# lines give each stage's time and the count of tests passed and failed.
# The benchmarks are compiled too, so that a change that breaks one is
# caught, though only `make bench` runs them.
STAGES := build-stages
STAGE = sh scripts/stage.sh $(STAGES)
# The stages that run tests lend their slot while they run (their recipes
# marked with +): otherwise three of them at once, waiting on clocks, hold
# back a build or another stage's tests.
TEST_STAGE = sh scripts/stage.sh --lends $(STAGES)
test: deps
	@rm -rf $(STAGES) && mkdir -p $(STAGES)
	@$(MAKE) --no-print-directory -j $(shell expr $(JOBS) + 2) --keep-going --output-sync=target test-stages; \
	  status=$$?; sh scripts/suite-summary.sh $(STAGES); exit $$status

.PHONY: test-stages stage-native-program stage-native stage-native-tests stage-bench stage-asan stage-asan-tests stage-fuzz \
  stage-fuzz-run stage-web stage-browser-packages stage-web-tests stage-deb stage-package-test
test-stages: stage-native-tests stage-bench stage-asan-tests stage-fuzz-run stage-web-tests stage-package-test

# The program and what the web page is made with come first: the page is
# then compiled beside the rest of the native tree rather than after it,
# and the package, compiled as this tree is, finds the program's objects in
# the compiler cache. The browser tests need of this tree only the oracle,
# built here too: they begin once the page is built, while the rest
# compiles.
WEB_ORACLE := runa_web_oracle
stage-native-program:
	+@$(STAGE) native-program sh -c 'cmake -S . -B $(BUILD) $(BUILD_TYPE) $(WORK_OPTIONS) && \
	  cmake --build $(BUILD) --target runa datafiles $(WEB_NATIVE_TARGETS) $(WEB_ORACLE)'
stage-native: stage-native-program
	+@$(STAGE) native-build cmake --build $(BUILD)
stage-native-tests: stage-native
	+@$(TEST_STAGE) native-tests sh -c 'cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(TEST_JOBS)'
stage-bench: stage-native
	+@$(STAGE) bench-build cmake --build $(BUILD) --target runabench runa-screenshots
stage-asan:
	+@$(STAGE) asan-build sh -c 'cmake -S . -B $(ASAN) $(ASAN_OPTIONS_CMAKE) && cmake --build $(ASAN)'
stage-asan-tests: stage-asan
	+@$(TEST_STAGE) asan-tests sh -c 'cd $(ASAN) && ctest --output-on-failure --no-tests=error -j $(TEST_JOBS)'
stage-fuzz:
	+@$(STAGE) fuzz-build sh -c 'cmake -S . -B $(FUZZ) $(FUZZ_OPTIONS_CMAKE) && cmake --build $(FUZZ) --target fuzzers'
stage-fuzz-run: stage-fuzz
	@$(STAGE) fuzz-run sh tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS)
stage-web: stage-native-program
	+@$(STAGE) web-build sh -c '$(WEB_CONFIGURE) && $(EMENV) cmake --build $(WEB)'
stage-browser-packages:
	@$(STAGE) browser-packages $(MAKE) --no-print-directory browser-packages
stage-web-tests: stage-web stage-native-program stage-browser-packages
	+@$(TEST_STAGE) web-tests sh -c '$(WEB_TESTS)'
stage-deb: stage-native-program
	+@$(STAGE) package-build $(MAKE) --no-print-directory deb
stage-package-test: stage-deb stage-native
	+@$(TEST_STAGE) package-test sh -c '$(PACKAGE_TESTS)'

bench: build web web-first-edition browser-packages
	cmake --build $(BUILD) -j $(JOBS) --target runabench
	cd $(BUILD) && ./bench/runabench
	RUNA_SITE=$(abspath $(WEB))/site $(if $(wildcard $(WEB_FIRST)/site/sw.js),RUNA_SITE_BEFORE=$(abspath $(WEB_FIRST))/site) \
	  node bench/web/web_bench.mjs docs/benchmarks-web.md

# The page's first edition, as it stood before the second began, built from
# its commit once, so that the web page's figures are measured beside its
# own in every run. Without the project's history (a tarball) the figures
# are measured alone.
WEB_FIRST := build-web-first
WEB_FIRST_COMMIT := 7f2698b
web-first-edition: web
	@if [ -f $(WEB_FIRST)/site/sw.js ]; then :; \
	elif git cat-file -e $(WEB_FIRST_COMMIT)^{commit} 2>/dev/null; then \
	  rm -rf $(WEB_FIRST) && mkdir -p $(WEB_FIRST)/src && \
	  git archive $(WEB_FIRST_COMMIT) | tar -x -C $(WEB_FIRST)/src && \
	  $(EMENV) emcmake cmake -S $(WEB_FIRST)/src/hosts/web -B $(WEB_FIRST) -DRUNA_NATIVE_BUILD=$(abspath $(BUILD)) >/dev/null && \
	  $(EMENV) cmake --build $(WEB_FIRST) -j $(JOBS) >/dev/null && echo "The page's first edition is in $(WEB_FIRST)/site/."; \
	else echo "No history to build the page's first edition from: the web page is measured alone."; fi

# Every build tree: these three and any other build-* beside them.
clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ) build-*/

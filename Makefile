# The commands: `make run`, `make web` and `make test`.
# What the targets print is what a user reads: no directory lines of the
# makes that cmake starts below this one.
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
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
BUILD_TYPE := -DCMAKE_BUILD_TYPE=RelWithDebInfo
WORK_OPTIONS := -DBUILD_TESTING=ON -DRUNA_BENCH=ON

.PHONY: run test deps deps-run deps-web deps-pictures build build-run build-asan install uninstall clean bench \
  fuzz fuzz-run fuzz-long web web-run test-web browser-packages deb package-test screenshots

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
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DRUNA_SANITIZE=ON -DBUILD_TESTING=ON
	cmake --build $(ASAN) -j $(JOBS)

# RUNA says itself how a run ended that was not left through the menu (the
# error, where its record is); its status is not make's to report as a
# failure of the build.
run: build-run
	@echo "cd $(RUNDIR) && ../runa"
	@cd $(RUNDIR) && ../runa || true

# The web page: a static site in build-web/site, compiled with emscripten;
# the data compiler and the fonts come from the native build in build/.
web: deps-web $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target runadata runa_font runa_font16 icons
	$(EMENV) emcmake cmake -S hosts/web -B $(WEB) -DRUNA_NATIVE_BUILD=$(abspath $(BUILD)) >/dev/null
	$(EMENV) cmake --build $(WEB) -j $(JOBS)
	@echo "The site is in $(WEB)/site/: put that folder on any web server."

web-run: web
	node hosts/web/serve.mjs $(WEB)/site $(WEB_PORT)

# The browser tests' packages (puppeteer-core), as the lockfile has them.
browser-packages:
	@cd tests/hosts/web && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; }

# The page in headless chromium, each step compared with the headless host
# (whose side, runa_web_oracle, the test build makes).
test-web: web build browser-packages
	RUNA_SITE=$(abspath $(WEB))/site RUNA_ORACLE=$(abspath $(BUILD))/tests/hosts/web/runa_web_oracle \
	  node --test tests/hosts/web/*.test.mjs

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
# knows or would add) so that the tree itself stays clean. Without checks
# by default, as `make test` has run them already; `make deb
# DEB_BUILD_OPTIONS=` builds and runs the tests inside the package build.
VERSION := $(shell sed -n 's/^project(runa .*VERSION \([0-9.]*\)).*/\1/p' CMakeLists.txt)
DEB := build-deb
DEB_SOURCE := $(DEB)/runa-$(VERSION)
DEB_FILE = $(DEB)/runa_$(VERSION)_$(shell dpkg --print-architecture).deb
DEB_BUILD_OPTIONS ?= nocheck
deb:
	@sh scripts/install-deps.sh $(if $(filter nocheck,$(DEB_BUILD_OPTIONS)),run,test) debhelper dpkg-dev
	rm -rf $(DEB_SOURCE) $(DEB)/runa_$(VERSION)_* $(DEB)/runa-dbgsym_$(VERSION)_*
	mkdir -p $(DEB_SOURCE)
	git ls-files -z -co --exclude-standard | tar --null -T - --ignore-failed-read -cf - | tar -xf - -C $(DEB_SOURCE)
	cd $(DEB_SOURCE) && DEB_BUILD_OPTIONS="$(DEB_BUILD_OPTIONS) parallel=$(JOBS)" \
	  dpkg-buildpackage -us -uc -b $(if $(filter nocheck,$(DEB_BUILD_OPTIONS)),-Pnocheck)
	@echo "built $(DEB_FILE)"

# The built package: what lintian says of it (no error and no warning
# allowed), and the package unpacked into a temporary root and run from
# there in a pseudo-terminal.
package-test: deb build
	lintian --info --display-info --fail-on error,warning $(DEB_FILE)
	RUNA_PACKAGE=$(DEB_FILE) $(BUILD)/tests/package/test_package

# The fuzz targets: clang with libFuzzer, AddressSanitizer and UBSan.
fuzz: deps
	cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DRUNA_FUZZ=ON -DRUNA_SANITIZE=ON
	cmake --build $(FUZZ) -j $(JOBS) --target fuzzers

fuzz-run: fuzz
	sh tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS)

fuzz-long: fuzz
	sh tests/fuzz/run.sh $(FUZZ) $(SECONDS)

# The benchmarks are compiled here too, though only `make bench` runs them,
# so that a change that breaks one is caught with the rest.
test: build build-asan fuzz web
	cmake --build $(BUILD) -j $(JOBS) --target runabench runa-screenshots
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS)
	sh tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS)
	$(MAKE) --no-print-directory test-web
	$(MAKE) --no-print-directory package-test

bench: build web browser-packages
	cmake --build $(BUILD) -j $(JOBS) --target runabench
	cd $(BUILD) && ./bench/runabench
	RUNA_SITE=$(abspath $(WEB))/site node bench/web/web_bench.mjs docs/benchmarks-web.md

# Every build tree: these three and any other build-* beside them.
clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ) build-*/

# The two commands: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
ASAN := build-asan
FUZZ := build-fuzz
# Seconds each fuzz target runs in `make test` (all at once) and, by hand,
# in `make fuzz-long SECONDS=...`.
FUZZ_SECONDS ?= 20
SECONDS ?= 600
RUNDIR := $(BUILD)/run

.PHONY: run test deps build build-asan install clean bench fuzz fuzz-run fuzz-long

deps:
	@sh scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN)/CMakeCache.txt:
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DRUNA_SANITIZE=ON

# The fuzz targets: clang with libFuzzer, AddressSanitizer and UBSan.
$(FUZZ)/CMakeCache.txt:
	cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DRUNA_FUZZ=ON -DRUNA_TESTS=OFF -DRUNA_SANITIZE=ON

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN)/CMakeCache.txt
	cmake --build $(ASAN) -j $(JOBS)

run: build
	cd $(RUNDIR) && ../runa

# Installs under PREFIX (default /usr/local): the program, its data, the
# data tool and the man page.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

fuzz: deps $(FUZZ)/CMakeCache.txt
	cmake --build $(FUZZ) -j $(JOBS) --target fuzzers

fuzz-run: fuzz
	sh tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS)

fuzz-long: fuzz
	sh tests/fuzz/run.sh $(FUZZ) $(SECONDS)

test: build build-asan fuzz
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS)
	sh tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS)

bench: build
	cd $(BUILD) && ./bench/runabench

clean:
	rm -rf $(BUILD) $(ASAN)

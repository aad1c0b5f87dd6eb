# Set-up commands: `make run` and `make test`; both install what is missing first.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= 2
CONFIGURE = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYUNZHAN_TRUSTED_CERT=$(abspath $(BUILD))/demo/cert.pem

.PHONY: deps deps-run build build-run run lint test test-asan clean package

deps:
	@./scripts/install-deps.sh

# A first run needs only the launcher, the demo site and the tour, and what builds and runs them.
deps-run:
	@./scripts/install-deps.sh run

build: deps
	@cmake -S . -B $(BUILD) $(CONFIGURE) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

build-run: deps-run
	@cmake -S . -B $(BUILD) $(CONFIGURE) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target yunzhan yunzhan-demo tour

run: build-run
	@./scripts/run.sh $(BUILD)

# The hygiene gate alone: formatting and clang-tidy; needs a configured build folder, not a built one.
lint: deps
	@LINT_JOBS=$(JOBS) ./scripts/lint.sh $(BUILD)

# The sanitizer build runs the unit tests; the last lines are CTest's summary of the whole suite.
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DYUNZHAN_SANITIZE=ON \
		-DYUNZHAN_TRUSTED_CERT=$(abspath $(ASAN_BUILD))/demo/cert.pem >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS) --target unit_tests
	@cd $(ASAN_BUILD) && LSAN_OPTIONS=suppressions=$(abspath tests/lsan.supp):print_suppressions=0 ctest -L unit --output-on-failure -j$(JOBS)

test: build test-asan
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(PACKAGE_BUILD)

# The Debian package for players, in a build folder of its own with the operator's settings:
# make package YUNZHAN_LOGIN_HOST=games.example.com [YUNZHAN_TRUSTED_CERT=cert.pem]
PACKAGE_BUILD ?= build-package
YUNZHAN_LOGIN_HOST ?= localhost:8443
YUNZHAN_TRUSTED_CERT ?=
package: deps
	@cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DYUNZHAN_LOGIN_HOST=$(YUNZHAN_LOGIN_HOST) \
		-DYUNZHAN_TRUSTED_CERT=$(if $(YUNZHAN_TRUSTED_CERT),$(abspath $(YUNZHAN_TRUSTED_CERT))) >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j$(JOBS) --target yunzhan yunzhan-install-files
	@cd $(PACKAGE_BUILD) && cpack

# Benchmarks against a bare WebKitGTK window, surf and chromium; not part of test. Rewrites docs/performance.md.
BENCH_RUNS ?= 3
.PHONY: bench
bench: build
	@./scripts/install-bench-deps.sh
	@BENCH_RUNS=$(BENCH_RUNS) $(BUILD)/bench/yunzhan-bench --doc docs/performance.md

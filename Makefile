# The two commands: `make` builds everything into build/ and dist/;
# `make test` builds and runs every suite.  Both first install, as root,
# whatever this Debian 12 machine lacks.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_TEST_SECONDS ?= 5

NATIVE := build/native
SANITIZE := build/sanitize
WINDOWS := build/windows
BENCH := build/bench
TSAN := build/tsan
FUZZ := build/fuzz

.PHONY: all deps native sanitize windows dist demo docs test test-native test-sanitize test-tsan test-windows test-web bench fuzz fuzz-build test-fuzz clean

all: deps native windows dist demo

deps:
	@scripts/install-deps.sh

native: deps
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(NATIVE) -j $(JOBS)

sanitize: deps
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVMO_SANITIZE=ON
	cmake --build $(SANITIZE) -j $(JOBS)

windows: deps
	cmake -S . -B $(WINDOWS) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
	cmake --build $(WINDOWS) -j $(JOBS)

# Each build tree assembles its bundles under bundles/; dist/ gathers them:
# the Windows bundles at its top, the native Linux LV2 bundle under
# dist/linux/.  The VST3 bundle is one folder for both systems: the native
# tree's (vst3-bundle/, its Linux module) and the Windows tree's are merged
# into it, their Contents/Resources being the same files.
VST3_BUNDLE_NAME := $(shell sed -n 's/^set(VMO_PRODUCT_ID "\(.*\)")/\1/p' cmake/product.cmake).vst3
dist: native windows
	@rm -rf dist && mkdir -p dist/linux
	@if [ -d $(WINDOWS)/bundles ]; then cp -R $(WINDOWS)/bundles/. dist/; fi
	@if [ -d $(NATIVE)/bundles ]; then cp -R $(NATIVE)/bundles/. dist/linux/; fi
	@if [ -d $(NATIVE)/vst3-bundle/$(VST3_BUNDLE_NAME) ]; then \
	  if [ -d dist/$(VST3_BUNDLE_NAME) ] && ! diff -r $(NATIVE)/vst3-bundle/$(VST3_BUNDLE_NAME)/Contents/Resources \
	      dist/$(VST3_BUNDLE_NAME)/Contents/Resources; then \
	    echo "dist: the two trees' VST3 Resources differ" >&2; exit 1; \
	  fi; \
	  cp -R $(NATIVE)/vst3-bundle/. dist/; \
	fi

test: test-native test-sanitize test-tsan test-windows test-web test-fuzz

test-native: native
	ctest --test-dir $(NATIVE) --output-on-failure

test-sanitize: sanitize
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE) --output-on-failure

# The lock hand-over between audio and state threads, under the thread
# sanitizer: the LV2 plug-in as a host loads it, the VST3 processor built
# for this machine.
test-tsan: deps
	cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVMO_TSAN=ON
	cmake --build $(TSAN) -j $(JOBS) --target lv2_lock_stress_tests vst3_lock_stress_tests
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN) --output-on-failure -R '^(lv2|vst3)_lock_stress_tests$$'

test-windows: windows
	scripts/run-windows-tests.sh $(WINDOWS)

demo: dist
	scripts/render-demo.sh $(NATIVE) dist

# What the README shows, refreshed: the editor page as the browser tests
# photograph it, the plots, and the figures between the README's markers
# (`make test` fails while those differ from the program's).
docs: native test-web
	cp build/web/editor-800x400.png docs/editor.png
	$(NATIVE)/demo/control_figures build/docs-figures
	gnuplot -e "figures='build/docs-figures'; plots='docs'; formats='png'" demo/control_plots.gp
	scripts/readme-figures.sh build/docs-figures/readme-figures.md README.md

test-web: deps
	tests/web/run.sh build/web

bench: deps
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DVMO_BENCH=ON -DVMO_TESTS=OFF
	cmake --build $(BENCH) -j $(JOBS)
	$(BENCH)/bench/engine_bench
	$(BENCH)/bench/state_bench
	$(BENCH)/bench/lv2_bench
	$(BENCH)/bench/vst3/vst3_bench
	# The editor's and the VST3 processor's figures: the Windows build under
	# Wine, the editor with the WebView2 test double.
	cmake -S . -B $(BENCH)-windows -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake -DVMO_BENCH=ON
	cmake --build $(BENCH)-windows -j $(JOBS) --target editor_bench vst3_view_bench vst3_bench
	scripts/run-windows-tests.sh $(BENCH)-windows -R '^(editor_bench|vst3_view_bench|vst3_bench)$$' --verbose

# Every reader of outside bytes under libFuzzer (clang, address and
# undefined-behaviour sanitizers): the state parsers, the news files and
# requests, the page's messages. `make fuzz` runs each target FUZZ_SECONDS,
# `make test` runs each FUZZ_TEST_SECONDS.  The state seeds are written
# afresh by our own save, the others are kept beside their targets; what a
# run discovers stays in $(FUZZ)/corpus, a crashing input in $(FUZZ)/artifacts.
# Each entry: the target's folder under tests/, its name, its seeds.
FUZZ_TARGETS := \
  state/fuzz:kv_map_from_tar:$(FUZZ)/seeds/tar \
  state/fuzz:kv_map_from_records:$(FUZZ)/seeds/records \
  state/fuzz:plugin_state_restore:$(FUZZ)/seeds/restore \
  news/fuzz:news_file:tests/news/fuzz/seeds/news_file \
  news/fuzz:news_request:tests/news/fuzz/seeds/news_request \
  editor/fuzz:page_message:tests/editor/fuzz/seeds/page_message \
  editor/fuzz:key_report:tests/editor/fuzz/seeds/key_report

fuzz-build: deps
	cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVMO_FUZZ=ON -DVMO_TESTS=OFF
	cmake --build $(FUZZ) -j $(JOBS) --target state_fuzz_seeds \
	  $(foreach entry,$(FUZZ_TARGETS),$(word 2,$(subst :, ,$(entry)))_fuzz)
	$(FUZZ)/tests/state/fuzz/state_fuzz_seeds $(FUZZ)/seeds

# $(1): seconds per target.  Each target's log is shown whole when it fails.
define run_fuzzers
	@mkdir -p $(FUZZ)/artifacts
	@set -e; for entry in $(FUZZ_TARGETS); do \
	  folder=$${entry%%:*}; rest=$${entry#*:}; target=$${rest%%:*}; seeds=$${rest#*:}; \
	  log=$(FUZZ)/$$target.log; mkdir -p $(FUZZ)/corpus/$$target; \
	  if ! $(FUZZ)/tests/$$folder/$${target}_fuzz -max_total_time=$(1) -max_len=16384 -print_final_stats=1 \
	      -artifact_prefix=$(FUZZ)/artifacts/$$target- $(FUZZ)/corpus/$$target $$seeds >$$log 2>&1; then \
	    cat $$log; echo "fuzz: $$target failed"; exit 1; \
	  fi; \
	  echo "fuzz: $$target: $$(grep -m1 '^Done' $$log)"; \
	done
endef

fuzz: fuzz-build
	$(call run_fuzzers,$(FUZZ_SECONDS))

test-fuzz: fuzz-build
	$(call run_fuzzers,$(FUZZ_TEST_SECONDS))

clean:
	rm -rf build dist

# ZU Rozi: `make run` and `make test` set up everything they need on a fresh Debian machine.
SHELL := /bin/bash
BUILD := build
RESULTS := $(BUILD)/test-results
PORT ?= 4317
# compile jobs: every core
JOBS ?= $(shell nproc)

.PHONY: all setup build ui shell run dev test test-beside check soak e2e desktop bench sanitized fuzz-build fuzz install package typecheck clean

all: build

# What the set-up installs: the run set by default, more for the goals that need it (and for
# the goals they build on: make passes a goal's SET to its prerequisites)
SET ?= run
package: SET := package
test check soak e2e desktop bench sanitized fuzz-build fuzz: SET := test

setup:
	@tools/bootstrap.sh $(SET)

build: setup ui shell

ui: setup
	npx vite build --logLevel warn

shell: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZU_INSTALL_AUTOSTART=OFF \
	  -DZU_BUILD_TESTS=$(if $(filter test,$(SET)),ON,OFF) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The app on the desktop; without a display, the interface in a browser instead.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then exec $(BUILD)/zu-rozi; \
	else echo "No display: serving the interface for a browser instead (the demo is at /demo)."; \
	  exec node tools/serve.mjs --port $(PORT); fi

# The interface from Vite's dev server; start the app against it with ZU_DEV_SERVER=1 build/zu-rozi.
dev: setup
	npx vite

# The inner loop, in well under a minute on a built tree: the typecheck, the shell's tests and Vitest.
check: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZU_INSTALL_AUTOSTART=OFF -DZU_BUILD_TESTS=ON >/dev/null
	@status=0; \
	(npx tsc --noEmit -p . && npx tsc --noEmit -p tsconfig.scripts.json) & typecheck=$$!; \
	(cmake --build $(BUILD) -j $(JOBS) --target shell_tests >/dev/null && $(BUILD)/shell_tests --gtest_brief=1) || status=1; \
	npx vitest run || status=1; \
	wait $$typecheck || status=1; \
	exit $$status

# One test file (or its cases named NAME) run N times, P at once, with every core busy twice
# over (LOAD=…: other busy loops; 0 for none): how often it failed. A new browser or desktop
# case passes this before it is trusted: make soak FILE=tests/e2e/logs.test.mjs N=20
N ?= 10
P ?= 1
soak: build
	ZU_BIN_DIR=$(BUILD) node tools/soak.mjs $(FILE) --runs $(N) --parallel $(P) $(if $(NAME),--name "$(NAME)",) \
	  $(if $(LOAD),--load $(LOAD),)

e2e: ui
	node --test tests/e2e/*.test.mjs

desktop: build
	ZU_BIN_DIR=$(BUILD) node --test tests/desktop/*.test.mjs

# The core and its tests alone, with sanitizers: make sanitized SAN=thread DIR=build-tsan
sanitized: setup
	@cmake -S . -B $(DIR) -DZU_SANITIZE=$(SAN) -DZU_BUILD_APP=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(DIR) -j $(JOBS) --target shell_tests

# The program, its menu entry and icons under PREFIX (and DESTDIR); AUTOSTART=1 adds an
# autostart entry in /etc/xdg/autostart that starts it in the tray at login.
PREFIX ?= /usr/local
AUTOSTART ?= 0
install: build
	@cmake -S . -B $(BUILD) -DZU_INSTALL_AUTOSTART=$(if $(filter 1,$(AUTOSTART)),ON,OFF) >/dev/null
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package in build/: sudo apt-get install ./build/zu-rozi_*.deb
package: build
	@cmake -S . -B $(BUILD) -DZU_INSTALL_AUTOSTART=OFF >/dev/null
	cd $(BUILD) && cpack -G DEB

# The libFuzzer targets (clang): command dispatch, the asset lookup and the open-URL scope.
fuzz-build: setup ui
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZU_FUZZ=ON -DZU_BUILD_APP=OFF -DZU_BUILD_TESTS=OFF \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build-fuzz -j $(JOBS)

# Each target for FUZZ_SECONDS (10 minutes); new inputs collect in build-fuzz/corpus.
FUZZ_SECONDS ?= 600
fuzz: fuzz-build
	node tools/fuzz.mjs --seconds $(FUZZ_SECONDS)

# Every figure beside its baseline, in one closing table (about 40 minutes): start-up, memory,
# sizes, tray click, morphs, idle CPU, the interface's ticks and memory over half an hour
# (LONG=1: over an hour).
bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target bare-webkit
	ZU_BIN_DIR=$(BUILD) node bench/run.mjs $(if $(filter 1,$(LONG)),--long,)

# The interface and its tests, then the scripts of the suites, benchmarks and tools (tsconfig.scripts.json).
typecheck: setup
	npx tsc --noEmit -p . && npx tsc --noEmit -p tsconfig.scripts.json

# Every suite of `make test` that writes its results into $(RESULTS), by the file's name: one
# that leaves none (its build or set-up failed) is named in the closing line and counts as failed.
TEST_SUITES := tools shell shell-asan shell-tsan fuzz ui browser desktop app-asan
# node's test runner, its spec on the terminal and its JUnit results as $(RESULTS)/<suite>.xml
node_test = node --test --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=junit --test-reporter-destination=$(RESULTS)/$(1).xml

# each step's start in $(RESULTS)/steps, for the summary's minutes
step = echo "$(1) $$(date +%s)" >> $(RESULTS)/steps;
# a comma inside a call's argument
, := ,
# a step that runs beside the main sequence: its start and end on one line
beside = from=$$(date +%s); echo "== $(1)"; ( $(2) ); rc=$$?; echo "$(1) $$from $$(date +%s)" >> $(RESULTS)/steps; \
  [ $$rc = 0 ] || echo "$(1) failed" >> $(RESULTS)/beside-failed;

# How many desktop-suite files run at once: they mostly wait on the desktops they start, so
# three share two cores well; with more cores, one fewer than there are.
DESKTOP_FILES ?= $(shell n=$$(nproc); echo $$(( n > 4 ? n - 1 : 3 )))

# The steps that only build and compute (the sanitizer builds and their runs, the fuzz
# targets, the app under the sanitizers for app-asan), at the lowest priority beside the
# suites that drive Chromium and the desktops, which leave most of the processor idle while
# they wait on them. Its output goes to $(RESULTS)/beside.log; `make test` shows it after.
test-beside:
	@$(call beside,shell-asan,cmake -S . -B build-asan -DZU_SANITIZE=address$(,)undefined -DZU_BUILD_TESTS=ON -DZU_BUILD_APP=ON \
	    -DZU_INSTALL_AUTOSTART=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && \
	  cmake --build build-asan -j $(JOBS) --target shell_tests zu-rozi zu-sni-watcher && \
	  ZU_STRESS_SEQUENCES=300 build-asan/shell_tests --gtest_brief=1 --gtest_output=xml:$(RESULTS)/shell-asan.xml) \
	$(call beside,shell-tsan,cmake -S . -B build-tsan -DZU_SANITIZE=thread -DZU_BUILD_APP=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && \
	  cmake --build build-tsan -j $(JOBS) --target shell_tests && \
	  build-tsan/shell_tests --gtest_brief=1 --gtest_filter='Morph*:Animator*' --gtest_output=xml:$(RESULTS)/shell-tsan.xml) \
	$(call beside,fuzz,CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZU_FUZZ=ON -DZU_BUILD_APP=OFF -DZU_BUILD_TESTS=OFF \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && \
	  cmake --build build-fuzz -j $(JOBS) && node tools/fuzz.mjs --runs 4000 --results $(RESULTS))
test: build
	@rm -rf $(RESULTS) && mkdir -p $(RESULTS)
	@status=0; \
	nice -n 19 $(MAKE) --no-print-directory test-beside > $(RESULTS)/beside.log 2>&1 & side=$$!; \
	$(call step,typecheck) echo "== typecheck"; npx tsc --noEmit -p . || status=1; npx tsc --noEmit -p tsconfig.scripts.json || status=1; \
	$(call step,tools) echo "== tools (the test summary)"; $(call node_test,tools) tests/tools/*.test.mjs || status=1; \
	$(call step,shell) echo "== shell (GoogleTest)"; (cd $(BUILD) && ctest --output-on-failure --output-junit test-results/shell.xml) || status=1; \
	$(call step,ui) echo "== ui (Vitest)"; npx vitest run --reporter=default --reporter=json --outputFile=$(RESULTS)/ui.json || status=1; \
	$(call step,browser) echo "== browser (Chromium)"; $(call node_test,browser) tests/e2e/*.test.mjs || status=1; \
	$(call step,desktop) echo "== desktop (the app under Xvfb and openbox, $(DESKTOP_FILES) files at once)"; \
	  ZU_BIN_DIR=$(BUILD) $(call node_test,desktop) --test-concurrency=$(DESKTOP_FILES) tests/desktop/*.test.mjs || status=1; \
	$(call step,beside) echo "== beside them: the core under AddressSanitizer + UndefinedBehaviorSanitizer and ThreadSanitizer, the fuzz targets"; \
	  wait $$side; cat $(RESULTS)/beside.log; [ ! -e $(RESULTS)/beside-failed ] || status=1; \
	$(call step,app-asan) echo "== the app under AddressSanitizer and UndefinedBehaviorSanitizer, quit in the middle of a morph"; \
	  [ -x build-asan/zu-rozi ] && \
	  ZU_BIN_DIR=build-asan $(call node_test,app-asan) tests/desktop/quit.test.mjs || status=1; \
	$(call step,end) node tools/summary.mjs $(RESULTS) $(TEST_SUITES) || status=1; \
	exit $$status

clean:
	rm -rf $(BUILD) build-asan build-asan-app build-tsan build-fuzz build-desk build-st dist

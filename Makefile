# The two commands of this project:
#   make run   build, prepare build/run with copies of data/, start handicap there
#   make test  build and run every test, then again under ASan + UBSan
BUILD      ?= build
BUILD_ASAN ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build build-asan deps format bench bench-card bench-record bench-history bench-market bench-fit bench-line bench-model bench-model-line bench-form-lines bench-rankings bench-terminal pictures clean

run: deps build
	cd $(BUILD)/run && ./handicap

# Both trees built and tested, the plain tree's build and tests overlapping
# the sanitised tree's tests (tools/run-tests says how).
test: deps
	@tools/run-tests "$(MAKE)" $(BUILD) $(BUILD_ASAN) $(JOBS)

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

build-asan:
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON >/dev/null
	cmake --build $(BUILD_ASAN) -j$(JOBS)

# Checks for what the build needs; installs it with apt-get when run as root.
deps:
	@tools/check-deps

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

bench: build
	$(BUILD)/tools/bench_folder
	$(BUILD)/tools/bench_rating
	$(BUILD)/tools/bench_library

bench-card: build
	$(BUILD)/tools/bench_card_import

# The formula's record over 20,000 generated race files (racecard --report --stored).
bench-record: build
	$(BUILD)/tools/bench_record

# The run history: import, races built and the dog-name pick list on a
# generated history of about 1,000,000 runs.
bench-history: build
	$(BUILD)/tools/bench_history

# The record against the market over 20,000 generated race files with
# prices and first-three results, and the coefficients it recovers.
bench-market: build
	$(BUILD)/tools/bench_market

# The record over a generated 1,000,000-run history and the fit of a formula
# set (racecard --history-report, --fit), and the points of a known set found again.
bench-fit: build
	$(BUILD)/tools/bench_fit

# The line learnt from a generated 1,000,000-run history (its first and a
# second opening) and the stakes replayed over it with their bootstraps.
bench-line: build
	$(BUILD)/tools/bench_line

# The form model on a generated 1,000,000-run history where pace, ability
# and boxes decide: racecard --model-fit beside the fitted formula set on the
# same test races, and racecard --model-report's monthly walk-forward.
bench-model: build
	$(BUILD)/tools/bench_model

# The Fair Odds Line's lines with a form model chosen (its first and a
# second opening) on a big history: FOLDER a folder of
# `tools/bench_model --folder DIR` (HISTORY.DB, FORM.CSV), RACE a race
# file of its dogs (racecard --from-history).
bench-model-line: build
	$(BUILD)/tools/bench_model_line --folder $(FOLDER) --race $(RACE)

# A dog's form lines (F2) on a generated 1,000,000-run history: its runs and
# the standards of its tracks and distances read, the speed figures made.
bench-form-lines: build
	$(BUILD)/tools/bench_form_lines

# The rankings view with a form model chosen on a generated 1,000,000-run
# history: its first showing (the history read) and a second (kept).
bench-rankings: build
	$(BUILD)/tools/bench_rankings

# The terminal figures of handicap beside dialog(1) showing the same menu
# (needs dialog; strace, when installed, counts the writes).
bench-terminal: build
	tools/bench-terminal $(BUILD)/handicap

pictures: build
	tools/make-pictures $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN)

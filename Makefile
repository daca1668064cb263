# Quick start: `make run` starts Pelorin, `make test` builds and runs every test.
# Both install the Debian packages the build needs when they are missing.

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_TYPE ?= RelWithDebInfo

PACKAGES = g++ cmake make pkg-config ccache \
	qt6-base-dev qt6-multimedia-dev qt6-svg-dev qt6-image-formats-plugins libgl-dev \
	libgtest-dev libgmock-dev libbenchmark-dev \
	fonts-ipafont-gothic fonts-ipafont-mincho

# What the tests use besides the build: a browser for the link pages, the audio pipeline, a
# private session bus, an X server for the desktop tests with a small window manager and a client
# that asks it to close a window, the desktop-entry checkers, the file type tools a desktop asks
# (xdg-mime answers from shared-mime-info through File::MimeInfo), Qt's translations, and what
# `make package` needs (its test builds and checks the package too).
PACKAGE_PACKAGES = dpkg-dev file
TEST_PACKAGES = chromium curl dbus xvfb xauth x11-utils matchbox-window-manager wmctrl \
	gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly \
	desktop-file-utils appstream xdg-utils shared-mime-info libfile-mimeinfo-perl \
	qt6-translations-l10n lintian man-db $(PACKAGE_PACKAGES)

# Only `make fuzz` needs these.
FUZZ_PACKAGES = clang libclang-rt-14-dev
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_MAX_LEN ?= 65536
# Every fuzz target (fuzz/fuzz_<name>.cpp); `make fuzz FUZZ_TARGETS="lyrics relay"` runs some.
FUZZ_TARGETS ?= request ghost_def checker lyrics font_file settings relay format_waits
# The dictionary (fuzz/<name>.dict) each target mutates with.
FUZZ_DICT_request = sstp
FUZZ_DICT_relay = sstp
FUZZ_DICT_ghost_def = ghost
FUZZ_DICT_checker = ghost
FUZZ_DICT_lyrics = lyrics
FUZZ_DICT_font_file = font
FUZZ_DICT_settings = settings
FUZZ_DICT_format_waits = script

SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Paths below this folder are hashed relative to it, so a fresh clone elsewhere still finds
# what an earlier build put in the compiler cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all deps test-deps package-deps fuzz-deps configure build test run bench fuzz install package docs clean

all: build

# Installs those of the packages $(1) that are missing.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

test-deps:
	$(call install_missing,$(TEST_PACKAGES))

package-deps:
	$(call install_missing,$(PACKAGE_PACKAGES))

fuzz-deps:
	$(call install_missing,$(FUZZ_PACKAGES))

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: test-deps build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	@-docs/update_screenshots.sh $(BUILD)

# Redraws the README's pictures (docs/) by running only the tests that save them.
docs: build
	docs/update_screenshots.sh $(BUILD) --run

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then export QT_QPA_PLATFORM=offscreen; fi; \
	exec ./$(BUILD)/bin/pelorin $(ARGS)

# Installs the programs, desktop entries and metadata under PREFIX.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package of the whole suite, in $(BUILD)/package/.
package: package-deps build
	cd $(BUILD) && cpack

bench: build
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done

# Fuzzes each of FUZZ_TARGETS for FUZZ_SECONDS with its seeds of fuzz/corpus/<target>; what a
# target learns stays in $(FUZZ_BUILD)/corpus/<target>, what it finds in
# $(FUZZ_BUILD)/findings/<target>. Every target runs even when an earlier one failed; any failure
# fails the whole run at the end.
$(FUZZ_BUILD)/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELORIN_FUZZ=ON

fuzz: deps fuzz-deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@failed=""; for pair in $(foreach t,$(FUZZ_TARGETS),$(t):$(FUZZ_DICT_$(t))); do \
	  t=$${pair%%:*}; dict=$${pair#*:}; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/findings/$$t; \
	  echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
	  ( cd $(FUZZ_BUILD) && QT_QPA_PLATFORM=offscreen ./bin/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -max_len=$(FUZZ_MAX_LEN) \
	      $${dict:+-dict=$(CURDIR)/fuzz/$$dict.dict} -artifact_prefix=findings/$$t/ -print_final_stats=1 \
	      corpus/$$t $(CURDIR)/fuzz/corpus/$$t ) || failed="$$failed $$t"; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz targets with findings:$$failed (see $(FUZZ_BUILD)/findings)"; exit 1; fi

clean:
	rm -rf $(BUILD)

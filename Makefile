# make run   installs what is missing, builds and starts Tarvos
# make test  installs what is missing, builds with sanitizers and runs every test
# make install PREFIX=/usr/local   builds and installs Tarvos under PREFIX

JOBS ?= $(shell nproc)
RELEASE := build/release
ASAN := build/asan
TSAN := build/tsan
# Test programs that run again in a ThreadSanitizer build (the worker-thread code).
TSAN_TESTS := data comm tellur ostra
empty :=
space := $(empty) $(empty)
TSAN_LABELS := $(subst $(space),|,$(TSAN_TESTS))

.PHONY: run test build deps bench clean install

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
	cmake --build $(RELEASE) -j $(JOBS)

run: build
	$(RELEASE)/Tarvos $(ARGS)

PREFIX ?= /usr/local
install: build
	cmake --install $(RELEASE) --prefix $(PREFIX)

test: deps
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVOS_SANITIZE=ON
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 300
	cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVOS_TSAN=ON
	@targets="$(strip $(foreach t,$(TSAN_TESTS),$(if $(wildcard tests/$(t)/*_test.cpp),$(t)_tests)))"; \
	if [ -n "$$targets" ]; then \
	  cmake --build $(TSAN) -j $(JOBS) --target $$targets && \
	  cd $(TSAN) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	    ctest --output-on-failure -j $(JOBS) --timeout 300 -L '^($(TSAN_LABELS))$$'; \
	fi

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVOS_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build build/bench -j $(JOBS)

clean:
	rm -rf build

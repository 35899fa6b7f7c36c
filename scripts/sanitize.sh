#!/usr/bin/env bash
# Builds and runs the tests under sanitizers, each kind in its own build folder:
#   address  the whole suite with AddressSanitizer, LeakSanitizer and
#            UndefinedBehaviorSanitizer (float-to-int overflow included), in build-asan/
#   thread   with ThreadSanitizer, in build-tsan/, the whole test programs of
#            the layers that start threads (engine: the script's input reader,
#            the HTTP client, the image decoders, the driver loading ahead of
#            the offscreen context, the device layer; sdk and ads: the
#            stand-ins, attribution and the session upload to the loopback
#            games service); the layers above only call these
# With no argument, both. Leak suppressions (.ci/sanitizers/lsan.supp) cover
# only the GL driver and OpenAL, each with its reason; the thread runs need none.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=${SQUAD_JOBS:-$(nproc 2>/dev/null || echo 4)}
supp="$PWD/.ci/sanitizers"
kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(address thread)

configure() {   # folder, kind
  if [ ! -f "$1/build.ninja" ]; then
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSQUAD_SANITIZE="$2" -DSQUAD_BUILD_BENCH=OFF
  fi
}

for kind in "${kinds[@]}"; do
  case "$kind" in
    address)
      configure build-asan address
      cmake --build build-asan -j "$jobs"
      # Every finding fails the test that caused it, in the test program or
      # in the game it runs.
      export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
      export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
      export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
      # Mesa unloads its software GL driver when the context goes; what the
      # driver's own globals still pointed to then looks leaked, from a
      # module nothing can name. Kept loaded, its memory is checked like the
      # rest (see lsan.supp for what remains).
      driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
      if [ -n "$driver" ]; then
        export LD_PRELOAD="$driver"
        ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
      fi
      # The generated-content check runs the Python and sox generators, none
      # of our compiled code: the plain suite runs it.
      ctest --test-dir build-asan --output-on-failure -j "$jobs" -E '^GeneratedContent\.'
      unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS LD_PRELOAD
      ;;
    thread)
      configure build-tsan thread
      cmake --build build-tsan -j "$jobs" --target engine_tests sdk_tests ads_tests
      # llvmpipe's worker threads are not instrumented: keep its rendering on
      # the calling thread so that what is checked is our code.
      export LP_NUM_THREADS=0
      export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
      # Whole programs, not a list of the tests known to start threads: any
      # screen with images decodes them on the workers, any rendering test
      # loads the driver on one, and the three programs take seconds here.
      for program in engine_tests sdk_tests ads_tests; do
        build-tsan/tests/$program
      done
      unset TSAN_OPTIONS LP_NUM_THREADS
      ;;
    *) echo "unknown sanitizer kind: $kind (address or thread)" >&2; exit 2 ;;
  esac
done

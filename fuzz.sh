#!/usr/bin/env bash
# Fuzzing and the thread sanitizer run (see the README, "Fuzzing").
#
#   ./fuzz.sh [--ci | --long | --runs N | --selftest | --tsan | --soak [--seeds S,...] [--frames N]]
#             [--jobs J] [TARGET...]
#
# The fuzz targets are libFuzzer programs of build-test/ (.ci/configure test:
# clang, ASan + UBSan, the engine with the fuzzer's coverage), built with
# their seeds and regression cases (the target qh_fuzz_targets), then:
#   --ci        every target's CI run (ctest <module>.fuzzci.<Name>, label
#               fuzzci): its CI count of inputs from seed 1 over a copy of
#               its seeds and cases
#   --long      1,000,000 inputs per target (the campaign); --runs N: N each.
#               The corpus grows in build-test/fuzz/corpus/<target>/, findings
#               go to build-test/fuzz/crashes/<target>/; exit 1 when any.
#   --selftest  a target that aborts on "QHCRASH": the crash must be reported
#   --tsan      builds build-tsan/ (GCC, -fsanitize=thread, Debug) with what the
#               ctests labelled "threads" need, and runs them
#   --soak      the long soak: qh_soak of build-test/ (ASan), seeds 1-3,
#               20,000 frames each, into build-test/tests/soak/long-<seed>/
# Without a mode, --ci. TARGET names restrict --long and --runs (default: all).
# --jobs J (default: JOBS, else the machine's cores): the build's and ctest's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")"

mode=ci
runs=""
seeds=1,2,3
frames=20000
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --ci) mode=ci ;;
        --long) mode=runs; runs=long ;;
        --runs) mode=runs; runs="$2"; shift ;;
        --selftest) mode=selftest ;;
        --tsan) mode=tsan ;;
        --soak) mode=soak ;;
        --seeds) seeds="$2"; shift ;;
        --frames) frames="$2"; shift ;;
        --jobs) jobs="$2"; shift ;;
        -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
        -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
        *) targets+=("$1") ;;
    esac
    shift
done

.ci/install-deps

if [ "$mode" = soak ]; then
    .ci/configure test >/dev/null
    cmake --build build-test -j"$jobs" --target qh_soak
    failed=0
    for seed in ${seeds//,/ }; do
        dir="build-test/tests/soak/long-$seed"
        build-test/tests/soak/qh_soak --seed "$seed" --frames "$frames" --out "$dir" || failed=1
        tail -1 "$dir/report.txt"
    done
    exit "$failed"
fi

if [ "$mode" = tsan ]; then
    # Races: the tests that start threads, under the thread sanitizer (GCC:
    # the suite's second compiler, as in the Release build). Test devices draw in one band unless a test sets the
    # count, so only the tests meant to start threads carry the label: the
    # band tests, loading threads, the sound output and mixer, the loopback
    # and score servers, the thread and lock tests, three game starts and the
    # short soak. Only what those tests run is built (qh_threads_tests: their
    # programs, the programs and data they start).
    .ci/configure tsan
    cmake --build build-tsan -j"$jobs" --target qh_threads_tests
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan-suppressions.txt ${TSAN_OPTIONS:-}"
    exec ctest --test-dir build-tsan -L threads --output-on-failure -j"$jobs"
fi

.ci/configure test
cmake --build build-test -j"$jobs" --target qh_fuzz_targets
out="$PWD/build-test/fuzz"
bin="$PWD/build-test/tests/fuzz"

case "$mode" in
ci)
    exec ctest --test-dir build-test -C fuzz -L fuzzci --output-on-failure -j"$jobs"
    ;;
selftest)
    dir="$out/crashes/selftest"
    rm -rf "$dir" "$out/corpus/selftest"
    mkdir -p "$dir" "$out/corpus/selftest"
    printf 'QHCRAS' > "$out/corpus/selftest/seed"
    (cd "$dir" && "$bin/fuzz_selftest" -runs=1000000 -seed=1 -artifact_prefix="$dir/" "$out/corpus/selftest") \
        >"$out/selftest.log" 2>&1 || true
    found="$(find "$dir" -name 'crash-*' | head -1)"
    if [ -n "$found" ]; then
        echo "fuzz selftest: crash found: ${found#"$PWD/"}"
        exit 1
    fi
    echo "fuzz selftest: no crash found (the harness does not report findings; see $out/selftest.log)"
    exit 3
    ;;
esac

# --long / --runs N: the campaign, a target per job.
table="$out/targets.txt"
if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets < <(awk '{print $1}' "$table")
fi
run_target() {
    local name="$1" line ci long maxlen dict count corpus crashes
    line="$(awk -v n="$name" '$1 == n' "$table")"
    if [ -z "$line" ]; then
        echo "fuzz $name: no such target" >&2
        return 2
    fi
    read -r _ ci long maxlen dict <<<"$line"
    count="$runs"
    [ "$count" = long ] && count="$long"
    corpus="$out/corpus/$name"
    crashes="$out/crashes/$name"
    mkdir -p "$corpus" "$crashes" "$out/logs"
    local args=(-runs="$count" -timeout=10 -rss_limit_mb=4096 -max_len="$maxlen" -artifact_prefix="$crashes/")
    [ "$dict" != - ] && args+=(-dict="$dict")
    # The corpus first (new inputs go there), then the seeds and cases it starts from.
    (cd "$crashes" && "$bin/fuzz_$name" "${args[@]}" "$corpus" "$out/seeds/$name" "$out/regress/$name") \
        >"$out/logs/$name.txt" 2>&1 || true
    local found corpus_size made
    # The inputs run (fewer than asked when a finding stopped the run).
    made="$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$out/logs/$name.txt" | tail -1)"
    [ -z "$made" ] && made="$(grep -o '^#[0-9]*' "$out/logs/$name.txt" | tail -1 | tr -d '#')"
    found="$(find "$crashes" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)"
    corpus_size="$(find "$corpus" -type f | wc -l)"
    echo "fuzz $name: runs=${made:-0} corpus=$corpus_size crashes=$found"
}
export -f run_target
export out bin runs table

results="$(mktemp)"
trap 'rm -f "$results"' EXIT
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target "$@"' _ {} | tee "$results"
total="$(grep -o 'crashes=[0-9]*' "$results" | cut -d= -f2 | awk '{s += $1} END {print s + 0}')"
echo "fuzz: ${#targets[@]} targets, $total crashes"
if [ "$total" -gt 0 ]; then
    for name in "${targets[@]}"; do
        for f in $(find "$out/crashes/$name" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) 2>/dev/null); do
            echo "  $f"
            echo "    replay:   build-test/tests/fuzz/fuzz_$name $f"
            echo "    minimise: build-test/tests/fuzz/fuzz_$name -minimize_crash=1 -runs=100000 -exact_artifact_path=$f.min $f"
        done
    done
    exit 1
fi

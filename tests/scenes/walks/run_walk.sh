#!/usr/bin/env bash
# One walk (tools/qhwalk) with its own HOME; every shot it takes is compared
# exactly with the golden of its name.
#
#   run_walk.sh QHWALK PNGCMP RUN_DIR WALK GOLDEN_DIR [QHWALK_OPTIONS...]
#
# GOLDEN_DIR "none": no shot is taken. QH_UPDATE_GOLDEN=1 writes the shots
# over the goldens instead.
set -u
qhwalk="${1:?qhwalk}"
pngcmp="${2:?pngcmp}"
run_dir="${3:?run dir}"
walk="${4:?walk file}"
golden="${5:?golden dir}"
shift 5

T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir -p "$T/Documents" "$T/shots"
shots=(--shots "$T/shots")
[ "$golden" = none ] && shots=()
env HOME="$T" "$qhwalk" --seed 1 "${shots[@]}" "$@" "$run_dir" "$walk" >"$T/out" 2>"$T/err"
rc=$?
cat "$T/out"
if [ $rc -ne 0 ]; then
    echo "--- stderr"
    tail -n 40 "$T/err"
    exit 1
fi
tail -n 1 "$T/out" | grep -q '^walk ok ' || { echo "no verdict line"; exit 1; }

status=0
for shot in "$T"/shots/*.png; do
    [ -e "$shot" ] || continue
    name=$(basename "$shot")
    if [ "${QH_UPDATE_GOLDEN:-}" = "1" ]; then
        mkdir -p "$golden"
        cp "$shot" "$golden/$name"
        echo "golden written: $golden/$name"
        continue
    fi
    if [ ! -f "$golden/$name" ]; then
        echo "shot $name: no golden $golden/$name"
        status=1
        continue
    fi
    result=$("$pngcmp" "$shot" "$golden/$name" 2>&1)
    echo "shot $name: $result"
    case "$result" in
        same*) ;;
        *)
            if [ -n "${QH_WALK_ARTIFACTS:-}" ]; then
                mkdir -p "$QH_WALK_ARTIFACTS"
                cp "$shot" "$QH_WALK_ARTIFACTS/$name"
                echo "actual shot: $QH_WALK_ARTIFACTS/$name"
            fi
            status=1
            ;;
    esac
done
exit $status

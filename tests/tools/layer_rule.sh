#!/usr/bin/env bash
# The layer check: every engine library uses only itself and the libraries
# below it, and names in target_link_libraries exactly the libraries its files
# include.
#
#   layer_rule.sh SOURCE_DIR LINKS_FILE
#
# The order and the folders come from SOURCE_DIR/cmake/layers.txt (a file
# belongs to the library of the longest listed folder that holds it); the
# links come from LINKS_FILE, which CMake writes at configure time: one line
# per library, the library first, then the engine libraries it links.
#
# Fails, naming file and line, for an include of a higher library's header or
# of a library that the file's library does not link; fails, naming the
# library, for a link to a higher library and for a linked library none of
# its files include.
set -u
root="${1:?source dir}"
links="${2:?links file}"
layers="$root/cmake/layers.txt"
cd "$root" || exit 2
[ -f "$layers" ] || { echo "tools.LayerRule: no $layers"; exit 2; }
[ -f "$links" ] || { echo "tools.LayerRule: no $links (run cmake)"; exit 2; }

# The folders that exist, and every header and source file in them.
dirs=()
while read -r lib dir _; do
    [ -d "$dir" ] && dirs+=("$dir")
done < <(grep -v '^[[:space:]]*\(#\|$\)' "$layers")
[ ${#dirs[@]} -eq 0 ] && { echo "tools.LayerRule: no library folders"; exit 2; }

# Every quoted include as "file:line:header".
includes=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "${dirs[@]}" |
    sed -E 's/^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1:\2:\3/')
files=$(find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \))

awk -v layers="$layers" -v links="$links" -v files="$files" '
function owner(path,    i, best, bestLen) {
    best = ""; bestLen = -1
    for (i = 1; i <= n; ++i)
        if ((path == dir[i] || index(path, dir[i] "/") == 1) && length(dir[i]) > bestLen) {
            best = lib[i]; bestLen = length(dir[i])
        }
    return best
}
BEGIN {
    FS = "[ \t]+"
    while ((getline line < layers) > 0) {
        sub(/^[ \t]+/, "", line)
        if (line == "" || line ~ /^#/) continue
        split(line, f, /[ \t]+/)
        ++n; lib[n] = f[1]; dir[n] = f[2]; rank[f[1]] = n
    }
    while ((getline line < links) > 0) {
        k = split(line, f, /[ \t]+/)
        if (k < 1 || f[1] == "") continue
        known[f[1]] = 1
        for (j = 2; j <= k; ++j) if (f[j] in rank) linked[f[1], f[j]] = 1
    }
    # Libraries with files on disk.
    m = split(files, list, "\n")
    for (j = 1; j <= m; ++j) if (list[j] != "") { o = owner(list[j]); if (o != "") hasFiles[o] = 1 }
    FS = ":"
    bad = 0
}
{
    file = $1; lineNo = $2; header = $3
    from = owner(file); to = owner(header)
    if (from == "" || to == "" || from == to) next
    used[from, to] = 1
    if (rank[to] > rank[from]) {
        printf "%s:%s: includes \"%s\" of %s, which lies above %s\n", file, lineNo, header, to, from
        bad = 1
    } else if (!((from, to) in linked)) {
        printf "%s:%s: includes \"%s\" of %s, which %s does not link\n", file, lineNo, header, to, from
        bad = 1
    }
}
END {
    for (i = 1; i <= n; ++i) {
        a = lib[i]
        if (!(a in hasFiles)) continue
        if (!(a in known)) { printf "%s has files but no link line in %s\n", a, links; bad = 1; continue }
        for (j = 1; j <= n; ++j) {
            b = lib[j]
            if (((a, b) in linked) && j >= i) {
                printf "%s links %s, which lies %s\n", a, b, (j == i ? "in itself" : "above it")
                bad = 1
            } else if (((a, b) in linked) && !((a, b) in used)) {
                printf "%s links %s, but none of its files includes a header of it\n", a, b
                bad = 1
            }
        }
    }
    exit bad
}' <<< "$includes"
status=$?
if [ $status -ne 0 ]; then
    echo "tools.LayerRule: failed (order: cmake/layers.txt)"
    exit 1
fi
echo "tools.LayerRule: ok"

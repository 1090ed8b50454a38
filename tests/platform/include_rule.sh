#!/usr/bin/env bash
# Fails when code outside platform/ includes operating-system, SDL or curl headers
# or opens files with fopen instead of going through the platform layer.
set -u
root="${1:-.}"
cd "$root" || exit 2
dirs=()
for d in core gfx scene ui audio player game scenes minigames tools tests bench; do
    [ -d "$d" ] && dirs+=("$d")
done
[ ${#dirs[@]} -eq 0 ] && exit 0
pattern='#[[:space:]]*include[[:space:]]*[<"](SDL[^>"]*|curl/[^>"]*|unistd\.h|sys/[^>"]*|pthread\.h|dirent\.h|fcntl\.h|dlfcn\.h)[>"]'
hits=$(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.cc' \
    -e "$pattern" -e '(^|[^_[:alnum:]])fopen[[:space:]]*\(' "${dirs[@]}" \
    | grep -v '^tests/platform/include_rule.sh' || true)
if [ -n "$hits" ]; then
    echo "platform.IncludeRule: outside platform/ only platform headers and file::/platform::Open may be used:"
    echo "$hits"
    exit 1
fi
echo "platform.IncludeRule: ok"

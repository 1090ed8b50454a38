#!/usr/bin/env bash
# Gathers the fuzz targets' seeds made by our own tools into <out>/seeds/<target>/
# and the fixed inputs some targets read beside their input into <out>/base/.
# Run at build time (tests/fuzz/CMakeLists.txt); fuzz_seedgen adds the seeds
# made in code and the regression cases afterwards. No seed lives in git.
#   make-seeds.sh OUT SOURCE_DIR BINARY_DIR QHPACK QHXMLB
set -euo pipefail
out="$1"; src="$2"; bin="$3"; qhpack="$4"; qhxmlb="$5"
seeds="$out/seeds"; base="$out/base"
rm -rf "$seeds" "$base"
mkdir -p "$seeds" "$base"
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT

# pack: the data tests' packs, each mounted three ways (the last byte picks).
fx="$src/tests/fixtures/data"
"$qhpack" -o "$tmp/single.dat" data/a.txt="$fx/files/data/a.txt" >/dev/null
"$qhpack" -o "$tmp/stored.dat" data/a.txt="$fx/files/data/a.txt" data/long.txt="$fx/files/data/long.txt" \
    data/empty.bin="$fx/files/data/empty.bin" docs/items.xml="$fx/docs/items.xml" >/dev/null
"$qhpack" -o "$tmp/coded.dat" --code data/a.txt="$fx/files/data/a.txt" data/long.txt="$fx/files/data/long.txt" \
    data/empty.bin="$fx/files/data/empty.bin" docs/items.xml="$fx/docs/items.xml" >/dev/null
"$qhpack" -o "$tmp/other.dat" --code data/a.txt="$fx/files/other/a.txt" data/b.txt="$fx/files/other/b.txt" >/dev/null
"$qhpack" -o "$tmp/tree.dat" --dir "$fx/tree" >/dev/null
cp "$tmp/coded.dat" "$base/pack.dat"
mkdir -p "$seeds/pack"
for p in single stored coded other tree; do
    for mode in 0 1 2; do
        if [ "$mode" = 1 ]; then
            # As a program with the pack appended.
            { printf '\177ELF program bytes before the pack'; cat "$tmp/$p.dat"; } > "$seeds/pack/$p-exe"
            printf '\001' >> "$seeds/pack/$p-exe"
        else
            { cat "$tmp/$p.dat"; printf "\\00$mode"; } > "$seeds/pack/$p-$mode"
        fi
    done
done

# document: every definition file of the fixtures and the demo data, with
# its binary twin.
mkdir -p "$seeds/document"
n=0
while IFS= read -r -d '' f; do
    n=$((n + 1))
    name="$(basename "$f" .xml)"
    cp "$f" "$seeds/document/$n-$name.xml"
    "$qhxmlb" --types "$src/tools/xmlb-types.txt" "$f" "$seeds/document/$n-$name.xmlb" >/dev/null 2>&1 ||
        rm -f "$seeds/document/$n-$name.xmlb"
done < <(find "$src/tests/fixtures" "$src/data" -name '*.xml' -print0 | sort -z)

# Images: the decoder fixtures, by format, with the mode byte 0 after them;
# PNG and GIF files also as a JPEG's alpha companion (mode 1), GIF files also
# decoded into an exact target (mode 2, 6: the other channel).
images="$bin/fixtures/images"
for pair in tga:tga gif:gif png:png jpeg:jpg psd:psd dds:dds; do
    target="${pair%%:*}"; ext="${pair##*:}"
    mkdir -p "$seeds/$target"
    while IFS= read -r -d '' f; do
        name="$(basename "$f")"
        { cat "$f"; printf '\000'; } > "$seeds/$target/$name"
        case "$target" in
            png) { cat "$f"; printf '\001'; } > "$seeds/$target/$name.alpha" ;;
            gif) { cat "$f"; printf '\001'; } > "$seeds/$target/$name.alpha"
                 { cat "$f"; printf '\002'; } > "$seeds/$target/$name.exact"
                 { cat "$f"; printf '\006'; } > "$seeds/$target/$name.exact1" ;;
        esac
    done < <(find "$images" -name "*.$ext" -size -1100k -print0 | sort -z)
done
# The JPEG whose alpha companions the PNG and GIF targets write.
cp "$images/jpeg/h2v2_17x13.jpg" "$base/companion.jpg"

# theora: the video fixtures, looping and not.
mkdir -p "$seeds/theora"
for f in "$bin/fixtures/video/"*.ogv; do
    [ "$(stat -c %s "$f")" -le 1100000 ] || continue
    cp "$f" "$seeds/theora/"
    { cat "$f"; printf '\001'; } > "$seeds/theora/$(basename "$f").loop"
done

# input_script: the scripted runs' input.
mkdir -p "$seeds/input_script"
for f in "$src"/tests/fixtures/*/scripts/*.txt; do cp "$f" "$seeds/input_script/"; done

# localisation: the controls' font (the seeds are written by fuzz_seedgen).
mkdir -p "$base/fonts"
cp "$bin/fixtures/controls/data/fonts/sans.xml" "$bin/fixtures/controls/data/fonts/sans.png" "$base/fonts/"

# Player files written by qhprofile from the fixtures' text.
mkdir -p "$seeds/player_stream" "$seeds/player_common" "$seeds/player_prf"
for f in "$bin"/fixtures/player/*; do
    cp "$f" "$seeds/player_stream/"
    case "$f" in
        *.prf) cp "$f" "$seeds/player_prf/" ;;
        *.dat) for mode in 0 1; do { cat "$f"; printf "\\00$mode"; } > "$seeds/player_common/$(basename "$f")-$mode"; done ;;
    esac
done

# config: the demo's configuration and the data tests' one (file-map seeds
# come from fuzz_filemap_seeds).
mkdir -p "$seeds/config"
cp "$src/data/data/config.xml" "$seeds/config/demo.xml"
cp "$src/tests/fixtures/data/docs/config.xml" "$seeds/config/fixture.xml"

# scripted_ui: the scripted runs' scripts with the scene each was written
# for (0 the menu; 1 Options, 3 NameEntry, 5 the tutorial of the controls).
mkdir -p "$seeds/scripted_ui"
for f in "$src"/tests/fixtures/ui/scripts/*.txt; do
    { cat "$f"; printf '\000'; } > "$seeds/scripted_ui/ui-$(basename "$f")"
done
for f in "$src"/tests/fixtures/controls/scripts/*.txt; do
    case "$(basename "$f")" in
        name_entry*) mode='\003' ;;
        tut_*) mode='\005' ;;
        *) mode='\001' ;;
    esac
    { cat "$f"; printf "$mode"; } > "$seeds/scripted_ui/controls-$(basename "$f")"
done

# Audio: the sound fixtures (qh_mksnd recipes) and the demo's sounds.
#   wav   each WAV file with the mode byte 0, and looping, both instances and
#         a pitch (modes 1, 2, 0x7E)
#   ogg   each Ogg Vorbis file with modes 0 (once) and 3 (looping, also a
#         streamed sound effect)
#   defs  the tests' audio definitions with their sounds as "sound/...", the
#         demo's "sounds.xml" (its sounds are "data/sound/..."), each with its
#         binary twin; base/sound and base/data/sound hold the files they name.
sounds="$bin/fixtures/sound"
demo_sounds="$bin/demo-data/data/sound"
mkdir -p "$seeds/wav" "$seeds/ogg" "$seeds/defs" "$base/sound" "$base/data/sound"
for f in "$sounds"/*.wav "$demo_sounds"/*.wav; do
    name="$(basename "$f")"
    case "$f" in "$demo_sounds"/*) name="demo-$name" ;; esac
    { cat "$f"; printf '\000'; } > "$seeds/wav/$name"
    case "$name" in
        tone16.wav|stereo8.wav|ramp24k.wav)
            for mode in 001 002 176; do { cat "$f"; printf "\\$mode"; } > "$seeds/wav/$name.$mode"; done ;;
    esac
done
for f in "$sounds"/*.ogg "$demo_sounds"/*.ogg; do
    [ "$(stat -c %s "$f")" -le 1100000 ] || continue
    name="$(basename "$f")"
    case "$f" in "$demo_sounds"/*) name="demo-$name" ;; esac
    { cat "$f"; printf '\000'; } > "$seeds/ogg/$name"
    { cat "$f"; printf '\003'; } > "$seeds/ogg/$name.stream"
done
cp "$sounds"/*.wav "$sounds"/*.ogg "$base/sound/"
cp "$demo_sounds"/*.wav "$demo_sounds"/*.ogg "$demo_sounds/sounds.xml" "$base/data/sound/"
for f in "$bin/fixtures/audio/defs.xml" "$bin/fixtures/audio/threaded.xml" "$demo_sounds/sounds.xml"; do
    name="$(basename "$f" .xml)"
    case "$f" in "$demo_sounds"/*) name="demo-$name" ;; esac
    sed "s#$sounds/#sound/#g" "$f" > "$seeds/defs/$name.xml"
    "$qhxmlb" --types "$src/tools/xmlb-types.txt" "$seeds/defs/$name.xml" "$seeds/defs/$name.xmlb" >/dev/null
done

# cmake -DSOURCE=<tree> -DBINARY=<build folder> -P .ci/compile-alone.cmake
# Reads BINARY/compile_commands.json and writes BINARY/alone.ninja (see
# .ci/compile-alone): for each source of the tree outside tests/ and bench/
# (not the build's generated sources), its own compile command with
# -fsyntax-only (a source that several targets compile, the first one's).
# Each edge's stamp is touched once the source compiles, and
# the headers it read are its dependencies, so that a second run checks again
# only what changed.
cmake_minimum_required(VERSION 3.25)
file(READ "${BINARY}/compile_commands.json" json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")

# Ninja's escapes: in a path, '$', ' ' and ':'; in a variable, '$'.
function(ninja_path out text)
    string(REPLACE "$" "$$" text "${text}")
    string(REPLACE " " "$ " text "${text}")
    string(REPLACE ":" "$:" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(ninja "# Written by .ci/compile-alone.cmake: each source compiled alone, syntax only.\n"
          "rule alone\n"
          "  command = cd $dir && $cmd -fsyntax-only -MD -MT $out -MF $out.d && touch $out\n"
          "  depfile = $out.d\n"
          "  deps = gcc\n"
          "  description = alone $src\n\n")
set(sources 0)
set(seen "")
foreach(i RANGE ${last})
    string(JSON file GET "${json}" ${i} file)
    string(JSON dir GET "${json}" ${i} directory)
    string(JSON command GET "${json}" ${i} command)
    cmake_path(IS_PREFIX BINARY "${file}" NORMALIZE generated)
    cmake_path(IS_PREFIX SOURCE "${file}" NORMALIZE inTree)
    if(generated OR NOT inTree)
        continue()
    endif()
    file(RELATIVE_PATH rel "${SOURCE}" "${file}")
    if(rel MATCHES "^(tests|bench)/" OR rel IN_LIST seen)
        continue()
    endif()
    list(APPEND seen "${rel}")
    # No object is made: the command's own output goes.
    string(REGEX REPLACE " -o [^ ]+ " " " command "${command}")
    string(REPLACE "$" "$$" command "${command}")
    string(REPLACE "$" "$$" dir "${dir}")
    ninja_path(stamp "alone/${rel}.ok")
    ninja_path(input "${file}")
    string(APPEND ninja "build ${stamp}: alone ${input}\n  dir = ${dir}\n  cmd = ${command}\n  src = ${rel}\n")
    math(EXPR sources "${sources} + 1")
endforeach()
file(WRITE "${BINARY}/alone.ninja.new" ${ninja})
file(COPY_FILE "${BINARY}/alone.ninja.new" "${BINARY}/alone.ninja" ONLY_IF_DIFFERENT)
file(REMOVE "${BINARY}/alone.ninja.new")
message(STATUS "compile-alone: ${sources} sources")

#!/usr/bin/env bash
# The quick start, then the install: configures a fresh build directory from the
# source, builds only the target "kit" as scripts/build-example does, runs
# "cmake --install" on it into a scratch prefix as the README shows, and checks
# the installed tree as check_install.sh does: every program, man page, document
# and the changelog, the programs run from the prefix, the usage screen naming
# the program as started, and every man page formatted by man -l.
#
# Usage: check_kit_install.sh SOURCE_DIR [CMAKE_ARGUMENT...]
set -uo pipefail
source_dir=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build_dir=$scratch/build
# Where the build goes through ccache: the scratch directory's name changes every
# run, and compiles that differ only in it should still find each other.
export CCACHE_BASEDIR=$scratch CCACHE_NOHASHDIR=true

if ! cmake -S "$source_dir" -B "$build_dir" "$@" >"$scratch/configure.log" 2>&1 ||
    ! cmake --build "$build_dir" -j2 --target kit >"$scratch/build.log" 2>&1; then
    echo "FAIL: the kit does not build:"
    tail -40 "$scratch/configure.log" "$scratch/build.log" 2>/dev/null
    exit 1
fi

source "$(dirname "$0")/installed_tree.sh"

prefix=$scratch/prefix
cmake --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
    fail "cmake --install after building the kit failed:"$'\n'"$(cat "$scratch/install.log")"
check_tree "$prefix" kit-install
if [ -x "$build_dir/bin/n64shot" ]; then
    for file in bin/n64shot share/man/man1/n64shot.1.gz share/doc/vortel-n64shot/copyright \
        share/doc/vortel-n64shot/changelog.gz; do
        check
        [ -e "$prefix/$file" ] || fail "kit-install: $file is not installed"
    done
    check
    PATH="$prefix/bin:/usr/bin:/bin" n64shot --help >/dev/null 2>&1 ||
        fail "kit-install: the installed n64shot does not run"
fi

echo "$checks checks, $failures failed"
[ $failures -eq 0 ]

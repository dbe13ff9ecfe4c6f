#!/bin/sh
# The shipped programs lint clean: examples/ as build-example builds them (ROM
# images, so with -r) and the boot header. Usage: lint_clean.sh VORTEL_LINT SOURCE_DIR
set -u
lint=$1
source_dir=$2
status=0
check() {
    folder=$1
    shift
    if ! (cd "$source_dir/$folder" && "$lint" "$@"); then
        echo "lint_clean: vortel-lint $* in $folder/ is not clean" >&2
        status=1
    fi
}
check examples hello -r
check examples tour -r
check examples star -r
check examples vector -r
check examples vector -r
check boot header.asm
exit $status

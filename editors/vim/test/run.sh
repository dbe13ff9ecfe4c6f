#!/usr/bin/env bash
# Runs the Vim tests headless: the quickfix list from captured output
# (quickfix.vim) and highlighting with filetype detection (syntax.vim).
# Usage: run.sh <source tree> [<vim>]. Exits 77 (skipped) only when Vim is not installed.
set -uo pipefail
root=$1 vim=${2:-vim}
if ! command -v "$vim" >/dev/null 2>&1; then
    echo "vim is not installed: skipped"
    exit 77
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
for test in quickfix syntax; do
    : >"$log"
    # No vimrc, no viminfo, no plugins but ours: the result must not depend on the user.
    if VORTEL_SOURCE_DIR=$root VORTEL_TEST_LOG=$log "$vim" -Nu NONE -i NONE -es \
        --cmd "set rtp^=$root/editors/vim" -S "$root/editors/vim/test/$test.vim" </dev/null; then
        echo "ok $test"
    else
        echo "FAIL $test"
        cat "$log"
        status=1
    fi
done
exit $status

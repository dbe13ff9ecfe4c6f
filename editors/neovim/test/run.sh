#!/usr/bin/env bash
# Runs Neovim's language client on vortel-lsp, headless (lsp.lua), on a copy of
# editors/test/project. Usage: run.sh <source tree> <vortel-lsp> [<nvim>].
# Exits 77 (skipped) only when Neovim is not installed.
set -uo pipefail
root=$1 server=$2 nvim=${3:-nvim}
if ! command -v "$nvim" >/dev/null 2>&1; then
    echo "nvim is not installed: skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$root/editors/test/project" "$work/project"
# No init file, no shada, no swap files; the client's log stays in the work folder.
VORTEL_LSP=$server VORTEL_PROJECT=$work/project VORTEL_TEST_LOG=$work/log \
    XDG_CACHE_HOME=$work/cache XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data \
    timeout 120 "$nvim" --headless -u NONE -i NONE -n \
    -S "$root/editors/neovim/test/lsp.lua" </dev/null
status=$?
cat "$work/log" 2>/dev/null || echo "FAIL: Neovim wrote no results"
[ -f "$work/log" ] || status=1
exit $status

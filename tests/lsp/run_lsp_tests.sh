#!/usr/bin/env bash
# The protocol tests of vortel-lsp.
#   run_lsp_tests.sh <this folder> <npm directory> <vortel-lsp>
# installs the packages of package-lock.json into <npm directory> (again when
# the lock file changes) and runs every *.test.js here with node's test runner.
# Exits 77 (skipped) only when node or npm is not installed.
set -euo pipefail
here=$1 npm_dir=$2 server=$3

for tool in node npm; do
    if ! command -v $tool >/dev/null 2>&1; then
        echo "$tool is not installed: skipped"
        exit 77
    fi
done

if [ ! -d "$npm_dir/node_modules/vscode-jsonrpc" ] || ! cmp -s "$here/package-lock.json" "$npm_dir/package-lock.json"; then
    rm -rf "$npm_dir"
    mkdir -p "$npm_dir"
    cp "$here/package.json" "$here/package-lock.json" "$npm_dir/"
    (cd "$npm_dir" && npm ci --no-audit --no-fund --ignore-scripts)
fi

export NODE_PATH=$npm_dir/node_modules
export VORTEL_LSP=$server
cd "$here"
exec node --test ./*.test.js

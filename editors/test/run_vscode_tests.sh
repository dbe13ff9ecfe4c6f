#!/usr/bin/env bash
# Tests of the VS Code extension.
#   run_vscode_tests.sh grammar <source tree> <npm directory>
#     installs vscode-tmgrammar-test from the extension's package-lock.json into
#     <npm directory> (once) and runs it on editors/vscode/test/grammar.asm;
#   run_vscode_tests.sh matchers <source tree>
#     applies the problem matchers to captured output (editors/test/problems.json).
# Exits 77 (skipped) only when node or npm is not installed.
set -euo pipefail
mode=$1 root=$2
extension=$root/editors/vscode

if ! command -v node >/dev/null 2>&1; then
    echo "node is not installed: skipped"
    exit 77
fi

case $mode in
matchers)
    exec node "$extension/test/problem_matchers.js" "$root"
    ;;
grammar)
    npm_dir=$3
    if ! command -v npm >/dev/null 2>&1; then
        echo "npm is not installed: skipped"
        exit 77
    fi
    tool=$npm_dir/node_modules/vscode-tmgrammar-test/dist/unit.js
    if [ ! -f "$tool" ] || ! cmp -s "$extension/package-lock.json" "$npm_dir/package-lock.json"; then
        rm -rf "$npm_dir"
        mkdir -p "$npm_dir"
        cp "$extension/package.json" "$extension/package-lock.json" "$npm_dir/"
        (cd "$npm_dir" && npm ci --no-audit --no-fund --ignore-scripts)
    fi
    # The tool reads the grammar through the extension's package.json.
    cd "$extension"
    exec node "$tool" test/grammar.asm
    ;;
*)
    echo "usage: run_vscode_tests.sh grammar|matchers <source tree> [<npm directory>]" >&2
    exit 2
    ;;
esac

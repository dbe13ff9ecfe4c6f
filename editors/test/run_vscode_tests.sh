#!/usr/bin/env bash
# Tests of the VS Code extension.
#   run_vscode_tests.sh grammar <source tree> <npm directory>
#     installs vscode-tmgrammar-test from the extension's package-lock.json into
#     <npm directory> (once) and runs it on editors/vscode/test/grammar.asm;
#   run_vscode_tests.sh matchers <source tree>
#     applies the problem matchers to captured output (editors/test/problems.json);
#   run_vscode_tests.sh extension|features <source tree> <npm directory> <vortel-lsp>
#     installs the extension's dependencies (vscode-languageclient) from its
#     package-lock.json into <npm directory> (once) and runs, on <vortel-lsp>,
#     the extension's activate() and deactivate() (test/extension.test.js) or the
#     server's answers through the client (test/features.test.js).
# Exits 77 (skipped) only when node or npm is not installed.
set -euo pipefail
mode=$1 root=$2
extension=$root/editors/vscode

if ! command -v node >/dev/null 2>&1; then
    echo "node is not installed: skipped"
    exit 77
fi

# Installs the packages of the extension's lock file into $1 (again when the
# lock file changes); the other arguments go to npm ci. Tests that share the
# folder and run at once take turns.
install_packages() {
    local npm_dir=$1
    shift
    if ! command -v npm >/dev/null 2>&1; then
        echo "npm is not installed: skipped"
        exit 77
    fi
    mkdir -p "$(dirname "$npm_dir")"
    (
        flock 9
        if [ ! -d "$npm_dir/node_modules" ] || ! cmp -s "$extension/package-lock.json" "$npm_dir/package-lock.json"; then
            rm -rf "$npm_dir"
            mkdir -p "$npm_dir"
            cp "$extension/package.json" "$extension/package-lock.json" "$npm_dir/"
            (cd "$npm_dir" && npm ci --no-audit --no-fund --ignore-scripts "$@")
        fi
    ) 9>"$npm_dir.lock"
}

case $mode in
matchers)
    exec node "$extension/test/problem_matchers.js" "$root"
    ;;
grammar)
    npm_dir=$3
    install_packages "$npm_dir"
    # The tool reads the grammar through the extension's package.json.
    cd "$extension"
    exec node "$npm_dir/node_modules/vscode-tmgrammar-test/dist/unit.js" test/grammar.asm
    ;;
extension | features)
    npm_dir=$3 server=$4
    # The extension needs only its dependencies, not the grammar test tool.
    install_packages "$npm_dir" --omit=dev
    export NODE_PATH=$npm_dir/node_modules VORTEL_LSP=$server
    cd "$extension"
    exec node --test "test/$mode.test.js"
    ;;
*)
    echo "usage: run_vscode_tests.sh grammar|matchers|extension|features <source tree> [<npm directory> [<vortel-lsp>]]" >&2
    exit 2
    ;;
esac

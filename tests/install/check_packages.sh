#!/usr/bin/env bash
# Builds every Debian package of the kit with cpack and runs lintian on each:
# any error or warning fails, as does a build that makes no package.
#
# Usage: check_packages.sh BUILD_DIR
set -uo pipefail
build_dir=$1
if ! command -v lintian >/dev/null; then
    echo "FAIL: lintian is not installed (Debian package lintian; scripts/run-tests installs it)"
    exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1; then
    echo "FAIL: cpack failed:"
    cat "$scratch/cpack.log"
    exit 1
fi
shopt -s nullglob
packages=("$scratch"/*.deb)
if ((${#packages[@]} == 0)); then
    echo "FAIL: cpack made no package"
    exit 1
fi
failures=0
for package in "${packages[@]}"; do
    # Tags of every level are shown; only errors and warnings fail.
    report=$(lintian --info --fail-on error,warning "$package" 2>&1)
    status=$?
    grep -v 'root privileges' <<<"$report"
    if [ $status -ne 0 ]; then
        echo "FAIL: lintian finds errors or warnings in $(basename "$package") (status $status)"
        failures=$((failures + 1))
    else
        echo "ok: $(basename "$package")"
    fi
done
[ $failures -eq 0 ]

#!/usr/bin/env bash
# Formats each man page given with groff, all warnings on, and fails on any
# warning or error; then checks the page as a terminal shows it: its sections are
# there and no line is wider than 80 columns.
set -uo pipefail
failed=0
for page in "$@"; do
    messages=$(groff -man -ww -z "$page" 2>&1)
    if [ $? -ne 0 ] || [ -n "$messages" ]; then
        echo "FAIL $page: groff reports:"
        echo "$messages"
        failed=1
        continue
    fi
    rendered=$(groff -man -Tascii -P-cbou "$page" 2>&1)
    for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS"; do
        if ! grep -qx "$section" <<<"$rendered"; then
            echo "FAIL $page: no $section section"
            failed=1
        fi
    done
    # A line wider than the terminal means a table or example that does not fit.
    if wide=$(awk 'length > 80' <<<"$rendered") && [ -n "$wide" ]; then
        echo "FAIL $page: lines wider than 80 columns:"
        echo "$wide"
        failed=1
    fi
done
exit $failed

#!/bin/sh
# The vortel-lint command on the PATH. The program lives in lib/vortel/ beside
# its boot header "header", which it looks for in the directory it was started
# from; starting it by its real path keeps that true however this script was
# reached (from the PATH, by full path, or through a symbolic link).
here=$(dirname "$(readlink -f "$0")")
exec "$(readlink -f "$here/../lib/vortel/vortel-lint")" "$@"

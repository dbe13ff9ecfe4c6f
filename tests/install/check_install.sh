#!/usr/bin/env bash
# Installs the kit the two ways a user does, "cmake --install" into a prefix and
# the Debian package unpacked into a scratch root, and in each checks the files
# and uses the installed programs as a user would: from another directory, found
# on the PATH, by full path and through a symbolic link, with -r so that the boot
# header must be found beside the installed program.
#
# Usage: check_install.sh SOURCE_DIR BUILD_DIR VERSION
set -uo pipefail
source_dir=$1
build_dir=$2
version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
checks=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
check() {
    checks=$((checks + 1))
}

# The boot header comes from the build; a tree without boot/ yet has none, and a
# stand-in shows that the installed program finds whatever lies beside it.
built_header=$build_dir/bin/header
standin_header=""
if [ ! -f "$built_header" ]; then
    if [ -f "$source_dir/boot/CMakeLists.txt" ]; then
        fail "the source has boot/ but the build made no bin/header"
    fi
    echo "NOTE: the build has no boot header; a stand-in is placed after installing"
    standin_header=$scratch/standin-header
    # The cartridge header's mark and entry point, so that tarnwick knows the order.
    { printf '\x80\x37\x12\x40\0\0\0\0\x80\0\x04\0'; head -c 4084 /dev/urandom; } >"$standin_header"
fi

program='; the installed kit assembles this
 org $80000400
start: la t0, message
 jr ra
 nop
message: db "hello", 0
'
# la (lui, ori), jr, nop, the string and the first two bytes of the padding.
program_bytes='3c088000 35080410 03e00008 00000000 68656c6c6f00 0000'

# Checks one installed tree whose prefix is $1 ("usr" layout below it).
check_tree() {
    local prefix=$1 name=$2
    local file
    for file in bin/vortel bin/tarnwick lib/vortel/vortel share/man/man1/vortel.1.gz \
        share/man/man1/tarnwick.1.gz share/doc/vortel/README.md share/doc/vortel/language.md \
        share/doc/vortel/diagnostics.md share/doc/vortel/copyright share/doc/vortel/changelog.gz; do
        check
        [ -e "$prefix/$file" ] || fail "$name: $file is not installed"
    done
    check
    [ -x "$prefix/bin/vortel" ] && [ -x "$prefix/bin/tarnwick" ] ||
        fail "$name: the programs in bin/ are not executable"
    if [ -f "$built_header" ]; then
        check
        cmp -s "$built_header" "$prefix/lib/vortel/header" ||
            fail "$name: lib/vortel/header is not the boot header of the build"
    else
        cp "$standin_header" "$prefix/lib/vortel/header"
    fi
    local header=$prefix/lib/vortel/header

    # Every way of starting vortel, each from a directory of its own.
    mkdir -p "$scratch/links-$name"
    ln -sf "$prefix/bin/vortel" "$scratch/links-$name/vortel"
    local way
    for way in path fullpath symlink; do
        local work=$scratch/work-$name-$way
        mkdir -p "$work"
        printf '%s' "$program" >"$work/prog.asm"
        local output status
        case $way in
        path) output=$(cd "$work" && PATH="$prefix/bin:/usr/bin:/bin" vortel prog -r 2>&1) ;;
        fullpath) output=$(cd "$work" && "$prefix/bin/vortel" prog -r 2>&1) ;;
        symlink) output=$(cd "$work" && "$scratch/links-$name/vortel" prog -r 2>&1) ;;
        esac
        status=$?
        check
        if [ $status -ne 0 ]; then
            fail "$name, vortel started by $way: exit status $status"
            echo "$output"
            continue
        fi
        local rom=$work/prog.bin
        check
        [ "$(stat -c %s "$rom")" -eq 2097152 ] || fail "$name, $way: the ROM image is not 2 MB"
        # The header is the one beside the program, except for its checksum bytes.
        check
        if ! cmp -s <(head -c 16 "$header") <(head -c 16 "$rom") ||
            ! cmp -s <(head -c 4096 "$header" | tail -c +25) <(head -c 4096 "$rom" | tail -c +25); then
            fail "$name, $way: the ROM does not start with the installed boot header"
        fi
        check
        local code
        code=$(tail -c +4097 "$rom" | head -c 24 | od -An -tx1 | tr -d ' \n')
        [ "$code" = "$(tr -d ' ' <<<"$program_bytes")" ] ||
            fail "$name, $way: program bytes at 0x1000 are $code"
        check
        [ ! -e "$work/temp.tmp" ] && [ ! -e "$work/temp2.tmp" ] ||
            fail "$name, $way: a clean run left its temporary files"
    done

    # tarnwick from the PATH agrees with the checksum that vortel stamped in.
    local report
    report=$(cd "$scratch/work-$name-path" && PATH="$prefix/bin:/usr/bin:/bin" tarnwick -r prog.bin)
    check
    local old calculated
    old=$(sed -n 's/^Old Checksum: *//p' <<<"$report")
    calculated=$(sed -n 's/^Calculated Checksum: *//p' <<<"$report")
    [ -n "$old" ] && [ "$old" = "$calculated" ] ||
        fail "$name: tarnwick finds a wrong checksum in vortel's ROM image:"$'\n'"$report"
}

# 1. cmake --install into a prefix, the main package's part of the kit.
cmake --install "$build_dir" --component vortel --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$scratch/install.log")"
installed_files=$(cd "$scratch/prefix" && find . -type f -o -type l | sort)
check_tree "$scratch/prefix" install

# 2. The Debian package, unpacked into a scratch root.
architecture=$(dpkg --print-architecture)
package=$scratch/packages/vortel_${version}_${architecture}.deb
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$scratch/packages" \
    >"$scratch/cpack.log" 2>&1 || fail "cpack failed: $(cat "$scratch/cpack.log")"
check
if [ ! -f "$package" ]; then
    fail "no package named $(basename "$package"); cpack made: $(ls "$scratch/packages")"
else
    fields=$(dpkg-deb --field "$package" Package Version Architecture Depends)
    check
    grep -qx "Package: vortel" <<<"$fields" && grep -qx "Version: $version" <<<"$fields" ||
        fail "package fields: $fields"
    # The package holds what the install holds, below /usr.
    check
    diff <(echo "$installed_files") \
        <(dpkg-deb --contents "$package" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr|.|' | sort) \
        >"$scratch/contents.diff" || fail "package and install differ:"$'\n'"$(cat "$scratch/contents.diff")"
    dpkg -x "$package" "$scratch/root"
    check_tree "$scratch/root/usr" package
fi

echo "$checks checks, $failures failed"
[ $failures -eq 0 ]

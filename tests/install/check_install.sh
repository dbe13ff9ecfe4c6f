#!/usr/bin/env bash
# Installs the kit the two ways a user does, "cmake --install" into a prefix and
# the Debian package unpacked into a scratch root, and in each checks the files
# and uses the installed programs as a user would: from another directory, found
# on the PATH, by full path and through a symbolic link, with -r so that the boot
# header must be found beside the installed program. Where the build has n64shot,
# its own package vortel-n64shot is checked too: it depends on nothing of the
# kit but recommends the RSP plugin, the main package depends on no emulator, and
# n64shot unpacked alone runs a ROM image that the build's vortel assembled.
#
# Usage: check_install.sh SOURCE_DIR BUILD_DIR VERSION
set -uo pipefail
source_dir=$1
build_dir=$2
version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

source "$(dirname "$0")/installed_tree.sh"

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

# 3. n64shot: its component installed and its package unpacked on their own.
packaged_files() {
    dpkg-deb --contents "$1" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr|.|' | sort
}
check_n64shot() {
    local package=$scratch/packages/vortel-n64shot_${version}_${architecture}.deb
    local main_package=$scratch/packages/vortel_${version}_${architecture}.deb
    check
    if [ ! -f "$package" ]; then
        fail "no package named $(basename "$package"); cpack made: $(ls "$scratch/packages")"
        return
    fi
    local depends
    depends=$(dpkg-deb --field "$package" Depends)
    check
    [ "$(dpkg-deb --field "$package" Package)" = vortel-n64shot ] &&
        [ "$(dpkg-deb --field "$package" Version)" = "$version" ] ||
        fail "vortel-n64shot's fields: $(dpkg-deb --field "$package" Package Version)"
    check
    grep -q 'libmupen64plus2' <<<"$depends" || fail "vortel-n64shot does not depend on the core: $depends"
    check
    # The RSP plugin is recommended, not required: n64shot runs without it.
    [ "$(dpkg-deb --field "$package" Recommends)" = mupen64plus-rsp-z64 ] &&
        ! grep -q 'rsp' <<<"$depends" ||
        fail "vortel-n64shot should recommend mupen64plus-rsp-z64 and not depend on it: Recommends" \
            "$(dpkg-deb --field "$package" Recommends), Depends $depends"
    # It installs without the rest of the kit: every package it needs is a system one.
    local dependency
    for dependency in $(sed 's/([^)]*)//g; s/|/ /g; s/,/ /g' <<<"$depends"); do
        check
        case $dependency in
        vortel*) fail "vortel-n64shot depends on $dependency" ;;
        *) dpkg-query -W -f='${Status}' "$dependency" 2>/dev/null | grep -q "install ok installed" ||
            fail "vortel-n64shot depends on $dependency, which this system lacks" ;;
        esac
    done
    if [ -f "$main_package" ]; then
        check
        ! dpkg-deb --field "$main_package" Depends | grep -qi 'mupen' ||
            fail "the main package depends on the emulator: $(dpkg-deb --field "$main_package" Depends)"
        check
        local shared
        shared=$(comm -12 <(packaged_files "$package") <(packaged_files "$main_package"))
        [ -z "$shared" ] || fail "files in both packages: $shared"
    fi

    cmake --install "$build_dir" --component n64shot --prefix "$scratch/n64shot-prefix" \
        >"$scratch/n64shot-install.log" 2>&1 ||
        fail "cmake --install of n64shot failed: $(cat "$scratch/n64shot-install.log")"
    check
    diff <(cd "$scratch/n64shot-prefix" && find . -type f -o -type l | sort) <(packaged_files "$package") \
        >"$scratch/n64shot.diff" || fail "n64shot's package and install differ:"$'\n'"$(cat "$scratch/n64shot.diff")"

    local root=$scratch/n64shot-root
    dpkg -x "$package" "$root"
    local file
    for file in bin/n64shot share/man/man1/n64shot.1.gz share/doc/vortel-n64shot/copyright \
        share/doc/vortel-n64shot/changelog.gz; do
        check
        [ -e "$root/usr/$file" ] || fail "vortel-n64shot: $file is not in the package"
    done
    check
    [ ! -e "$root/usr/bin/vortel" ] || fail "vortel-n64shot holds vortel"

    # A program that leaves 42 at $80200000 and idles at $80000410, assembled by the build.
    local work=$scratch/work-n64shot
    mkdir -p "$work"
    printf '%s' ' org $80000400
start: la t0, $80200000
 li t1, 42
 sw t1, 0(t0)
done: j done
 nop
' >"$work/run.asm"
    (cd "$work" && "$build_dir/bin/vortel" run -r >/dev/null) || fail "the build's vortel cannot assemble run.asm"
    local output status
    output=$(cd "$work" && PATH="$root/usr/bin:/usr/bin:/bin" n64shot run.bin --expect 0x80200000=0000002a 2>&1)
    status=$?
    check
    [ $status -eq 0 ] && grep -q '^run\.bin: idle loop at 0x80000410 after ' <<<"$output" ||
        fail "the packaged n64shot, run alone: status $status:"$'\n'"$output"
    output=$(cd "$work" && PATH="$root/usr/bin:/usr/bin:/bin" n64shot run.bin --expect 0x80200000=0000002b 2>&1)
    status=$?
    check
    [ $status -eq 1 ] ||
        fail "the packaged n64shot passes a wrong expectation: status $status:"$'\n'"$output"
}
if [ -x "$build_dir/bin/n64shot" ]; then
    check_n64shot
else
    echo "NOTE: the build has no n64shot (no mupen64plus core), so no vortel-n64shot package"
fi

echo "$checks checks, $failures failed"
[ $failures -eq 0 ]

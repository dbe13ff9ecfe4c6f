# Checks of an installed kit, shared by the install tests: sourced, with
# source_dir, build_dir and scratch set. Counts into `checks` and `failures`.
checks=${checks:-0}
failures=${failures:-0}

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

# The usage screen names the program as it was started: "vortel" from the PATH,
# as the build's own program shows it, or the path or link it was started by.
check_usage_screen() {
    local prefix=$1 name=$2
    local expected=$source_dir/tests/e2e/driver/no_arguments/expected/stdout
    mkdir -p "$scratch/links-$name"
    ln -sf "$prefix/bin/vortel" "$scratch/links-$name/vortel"
    local way status started
    local output=$scratch/usage-$name.out
    for way in path fullpath symlink; do
        case $way in
        path) started=vortel
            (cd "$scratch" && PATH="$prefix/bin:/usr/bin:/bin" vortel </dev/null >"$output") ;;
        fullpath) started=$prefix/bin/vortel
            (cd "$scratch" && "$started" </dev/null >"$output") ;;
        symlink) started=$scratch/links-$name/vortel
            (cd "$scratch" && "$started" </dev/null >"$output") ;;
        esac
        status=$?
        check
        [ $status -eq 1 ] || fail "$name, usage screen of vortel started by $way: exit status $status"
        check
        diff <(sed "s|^vortel <asm file>|$started <asm file>|" "$expected") "$output" \
            >"$scratch/usage.diff" ||
            fail "$name, usage screen of vortel started by $way:"$'\n'"$(cat "$scratch/usage.diff")"
    done
}

# Every installed man page formats without a complaint and names its program.
check_man_pages() {
    local prefix=$1 name=$2
    local page program formatted
    for page in "$prefix"/share/man/man1/*.1.gz; do
        program=$(basename "$page" .1.gz)
        check
        formatted=$(LC_ALL=C MANPAGER=cat PAGER=cat MANWIDTH=80 man -l "$page" 2>"$scratch/man.err")
        if [ $? -ne 0 ] || [ -s "$scratch/man.err" ]; then
            fail "$name: man -l $program.1.gz: $(cat "$scratch/man.err")"
        # Not grep -q: stopping early would fail sed, and so the pipe, under pipefail.
        elif ! sed 's/.\x08//g' <<<"$formatted" | grep "^ *$program - " >/dev/null; then
            fail "$name: man -l $program.1.gz shows no NAME line for $program:"$'\n'"$(head -12 <<<"$formatted")"
        fi
    done
}

# One LSP message with its header, as a client frames it.
lsp_frame() {
    local body=$1
    printf 'Content-Length: %d\r\n\r\n%s' "$(LC_ALL=C printf '%s' "$body" | wc -c)" "$body"
}

# vortel-lsp from the PATH tells its version, and a session of initialize,
# shutdown and exit ends with status 0, its log on standard error only.
check_language_server() {
    local prefix=$1 name=$2
    local output status
    output=$(cd "$scratch" && PATH="$prefix/bin:/usr/bin:/bin" vortel-lsp --version 2>&1)
    status=$?
    check
    # The kit's test knows no version: any version line will do there.
    [ $status -eq 0 ] && [[ $output == "vortel-lsp ${version:-}"* ]] && [ "$(wc -l <<<"$output")" -eq 1 ] ||
        fail "$name: vortel-lsp --version from the PATH: status $status:"$'\n'"$output"
    local work=$scratch/lsp-$name
    mkdir -p "$work"
    printf '%s' "$program" >"$work/prog.asm"
    {
        lsp_frame '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":null,"rootUri":"file://'"$work"'","capabilities":{}}}'
        lsp_frame '{"jsonrpc":"2.0","method":"initialized","params":{}}'
        lsp_frame '{"jsonrpc":"2.0","id":2,"method":"shutdown"}'
        lsp_frame '{"jsonrpc":"2.0","method":"exit"}'
    } >"$scratch/lsp-$name.in"
    (cd "$work" && PATH="$prefix/bin:/usr/bin:/bin" timeout 60 vortel-lsp --stdio \
        <"$scratch/lsp-$name.in" >"$scratch/lsp-$name.out" 2>"$scratch/lsp-$name.err")
    status=$?
    check
    [ $status -eq 0 ] && grep -q '"capabilities"' "$scratch/lsp-$name.out" &&
        grep -q '"id":2,"jsonrpc":"2.0","result":null' "$scratch/lsp-$name.out" ||
        fail "$name: a session with the installed vortel-lsp: status $status:"$'\n'"$(cat "$scratch/lsp-$name.out" "$scratch/lsp-$name.err")"
    check
    [ "$(ls "$work")" = "prog.asm" ] || fail "$name: vortel-lsp wrote $(ls "$work")"
}

# Checks one installed tree whose prefix is $1 ("usr" layout below it).
check_tree() {
    local prefix=$1 name=$2
    local file
    for file in bin/vortel bin/vortel-lint bin/vortel-lsp bin/tarnwick share/vortel/header \
        share/man/man1/vortel.1.gz share/man/man1/vortel-lint.1.gz share/man/man1/vortel-lsp.1.gz \
        share/man/man1/tarnwick.1.gz \
        share/doc/vortel/README.md share/doc/vortel/language.md \
        share/doc/vortel/diagnostics.md share/doc/vortel/copyright share/doc/vortel/changelog.gz; do
        check
        [ -e "$prefix/$file" ] || fail "$name: $file is not installed"
    done
    check
    [ -x "$prefix/bin/vortel" ] && [ -x "$prefix/bin/vortel-lint" ] && [ -x "$prefix/bin/vortel-lsp" ] &&
        [ -x "$prefix/bin/tarnwick" ] ||
        fail "$name: the programs in bin/ are not executable"
    if [ -f "$built_header" ]; then
        check
        cmp -s "$built_header" "$prefix/share/vortel/header" ||
            fail "$name: share/vortel/header is not the boot header of the build"
    else
        mkdir -p "$prefix/share/vortel"
        cp "$standin_header" "$prefix/share/vortel/header"
    fi
    local header=$prefix/share/vortel/header

    check_usage_screen "$prefix" "$name"
    check_man_pages "$prefix" "$name"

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

    # vortel-lint from the PATH judges the program, finds a pitfall and writes nothing.
    local lintwork=$scratch/lint-$name
    mkdir -p "$lintwork"
    printf '%s' "$program" >"$lintwork/prog.asm"
    printf ' li t0, $12345678\n' >>"$lintwork/prog.asm"
    local lintout lintstatus
    lintout=$(cd "$lintwork" && PATH="$prefix/bin:/usr/bin:/bin" vortel-lint prog -r 2>&1)
    lintstatus=$?
    check
    [ $lintstatus -eq 1 ] && grep -q "^prog.asm:7:2: warning: .*\[-Wli-range\]$" <<<"$lintout" ||
        fail "$name: vortel-lint from the PATH (status $lintstatus):"$'\n'"$lintout"
    check
    [ "$(ls "$lintwork")" = "prog.asm" ] || fail "$name: vortel-lint wrote $(ls "$lintwork")"

    check_language_server "$prefix" "$name"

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


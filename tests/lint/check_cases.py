#!/usr/bin/env python3
"""vortel-lint's checks, case by case: each check fires on a small program and
stays silent on one close to it; the controls, the exit statuses, the format of
vortel's own messages through it, and the files it leaves (none).

Each case runs the real program in a fresh folder that holds only its files,
compares standard error and the exit status exactly, and checks that the folder
is unchanged afterwards (a "temp.tmp" and "temp2.tmp" of a vortel run there
must survive).

Usage: check_cases.py BUILD/bin/vortel-lint
"""
import os
import subprocess
import sys
import tempfile

ORG = "        org $80000400\n"
# A file given as this is made a directory; one given as (text, mode) gets that mode.
DIRECTORY = None

# (name, files, arguments, expected stderr, expected status)
# files: {name: text}; the first file is the source unless the arguments name one.
CASES = [
    # column-label
    ("column-label fires on a mnemonic in column 0",
     {"a.asm": ORG + "nop\n        jr ra\n        nop\n"}, [],
     "a.asm:2:1: warning: 'nop' in column 0 is a label, not an instruction, and nothing is "
     "assembled for it; indent it with a space, or write 'nop:' if a label is meant "
     "[-Wcolumn-label]\n", 1),
    ("column-label fires on a tab-indented delay slot",
     {"a.asm": ORG + "        jr ra\n\tnop\n"}, [],
     "a.asm:3:1: warning: a tab is part of a name, so '\\tnop' is a label and nothing is "
     "assembled for it; indent with spaces [-Wcolumn-label]\n", 1),
    ("column-label is silent on a label with a colon",
     {"a.asm": ORG + "nop:\n        jr ra\n        nop\n"}, [], "", 0),
    ("column-label is silent on an ordinary label",
     {"a.asm": ORG + "loop    j loop\n        nop\n"}, [], "", 0),
    # truncated-immediate
    ("truncated-immediate fires on addiu beyond 16 signed bits",
     {"a.asm": ORG + "        addiu t1, 70000\n"}, [],
     "a.asm:2:9: warning: value 70000 ($11170) does not fit the sign-extended 16-bit field of "
     "'addiu' (-32768..32767) and becomes 4464 ($1170); load the value into a register with "
     "'la at, $11170' and use 'addu' [-Wtruncated-immediate]\n", 1),
    ("truncated-immediate fires on andi with -1",
     {"a.asm": ORG + "        andi t1, t1, -1\n"}, [],
     "a.asm:2:9: warning: value -1 ($ffffffff) does not fit the zero-extended 16-bit field of "
     "'andi' (0..65535) and becomes 65535 ($ffff); write $ffff if the low 16 bits are meant, or "
     "load the value into a register with 'la at, $ffffffff' and use 'and' "
     "[-Wtruncated-immediate]\n", 1),
    ("truncated-immediate fires on ori with 17 bits",
     {"a.asm": ORG + "        ori t0, t0, $12345\n"}, [],
     "a.asm:2:9: warning: value 74565 ($12345) does not fit the zero-extended 16-bit field of "
     "'ori' (0..65535) and becomes 9029 ($2345); write $2345 if the low 16 bits are meant, or "
     "load the value into a register with 'la at, $12345' and use 'or' "
     "[-Wtruncated-immediate]\n", 1),
    ("truncated-immediate fires on a shift of 32",
     {"a.asm": ORG + "        dsll t0, t0, 40\n"}, [],
     "a.asm:2:9: warning: value 40 ($28) does not fit the 5-bit shift amount of 'dsll' (0..31) "
     "and becomes 8 ($8); use 'dsll32' with 8 [-Wtruncated-immediate]\n", 1),
    ("truncated-immediate fires on lui beyond 16 bits",
     {"a.asm": ORG + "        lui t0, $18000\n"}, [],
     "a.asm:2:9: warning: value 98304 ($18000) does not fit the zero-extended 16-bit field of "
     "'lui' (0..65535) and becomes 32768 ($8000); 'lui' takes the upper half of a value: write "
     "$1 for its upper half, or 'la' for the whole value [-Wtruncated-immediate]\n", 1),
    ("truncated-immediate is silent on values that fit as the CPU extends them",
     {"a.asm": ORG + "        addiu t0, -1\n        andi t1, t1, $ffff\n        ori t0, t0, 65535\n"
      "        slti t0, t1, -32768\n        lui t0, $ffff\n        sll t0, t0, 31\n"
      "        lw t0, -4(sp)\n"}, [], "", 0),
    ("truncated-immediate fires on trap immediates and a trap code that do not fit",
     {"a.asm": ORG + "        teqi t0, 70000\n        tgeiu t1, $ffff\n        teq t0, t1, 1024\n"}, [],
     "a.asm:2:9: warning: value 70000 ($11170) does not fit the sign-extended 16-bit field of "
     "'teqi' (-32768..32767) and becomes 4464 ($1170); load the value into a register with "
     "'la at, $11170' and use 'teq' [-Wtruncated-immediate]\n"
     "a.asm:3:9: warning: value 65535 ($ffff) does not fit the sign-extended 16-bit field of "
     "'tgeiu' (-32768..32767) and becomes -1 ($ffffffff); load the value into a register with "
     "'la at, $ffff' and use 'tgeu' [-Wtruncated-immediate]\n"
     "a.asm:4:9: warning: value 1024 ($400) does not fit the 10-bit trap code of 'teq' (0..1023) "
     "and becomes 0 ($0); write a value in range [-Wtruncated-immediate]\n", 1),
    ("truncated-immediate is silent on trap values that fit",
     {"a.asm": ORG + "        teqi t0, -32768\n        tltiu t0, 32767\n        tne t0, t1, 1023\n"
      "        tge t0, t1\n"}, [], "", 0),
    # The low half of an address whose bit 15 is set, after the lui of its upper half.
    ("truncated-immediate is silent on %lo after %hi",
     {"a.asm": ORG + "        lui t0, %hi(data)\n        lw t1, %lo(data)(t0)\n"
      "        lwc1 f0, %lo(data)(t0)\n        addiu t0, t0, %lo(data)\n        jr ra\n"
      "        nop\n        org $80009000\ndata    dw 0\n"}, [], "", 0),
    ("truncated-immediate is silent on X&$FFFF after the carried upper half of X",
     {"a.asm": ORG + "        lui t2, (data+$8000)>16\n        addiu t2, t2, data&$FFFF\n"
      "        lui t2, (data+$8000)>16\n        lw t3, data&$FFFF(t2)\n"
      "        sw t3, (data+4)&$ffff(t2)\n        lui t1, %hi(data)\n        addiu t1, data&$FFFF\n"
      "        jr ra\n        nop\n        org $80009000\ndata    dw 0\n"}, [], "", 0),
    ("truncated-immediate fires on X&$FFFF after an upper half not carried, or a register written since",
     {"a.asm": ORG + "        lui t2, data>16\n        addiu t2, t2, data&$FFFF\n"
      "        lui t2, (data+$8000)>16\n        addiu t2, t2, 4\n        lw t3, data&$FFFF(t2)\n"
      "        jr ra\n        nop\n        org $80009000\ndata    dw 0\n"}, [],
     "a.asm:3:9: warning: value 36864 ($9000) does not fit the sign-extended 16-bit field of "
     "'addiu' (-32768..32767) and becomes -28672 ($ffff9000); with the 'lui' before it that gives "
     "$7fff9000, not data ($80009000); load the upper half as (data+$8000)>16 or %hi(data) "
     "[-Wtruncated-immediate]\n"
     "a.asm:6:9: warning: value 36864 ($9000) does not fit the sign-extended 16-bit field of 'lw' "
     "(-32768..32767) and becomes -28672 ($ffff9000); put the address in a register first "
     "('la at, $9000') and use an offset that fits [-Wtruncated-immediate]\n", 1),
    # li-range
    ("li-range fires on a 32-bit value",
     {"a.asm": ORG + "        li t2, $12345678\n"}, [],
     "a.asm:2:9: warning: 'li' loads 16 bits: 305419896 ($12345678) becomes 22136 ($5678); "
     "write 'la t2, $12345678' for a 32-bit value [-Wli-range]\n", 1),
    ("li-range is silent from -32768 to 65535",
     {"a.asm": ORG + "        li t2, -32768\n        li t2, 65535\n        la t2, $12345678\n"},
     [], "", 0),
    # delay-slot
    ("delay-slot fires on la after a jump",
     {"a.asm": ORG + "        jr ra\n        la t0, $80001234\n"}, [],
     "a.asm:3:9: warning: 'la' is two instructions, so only its 'lui' runs in the delay slot of "
     "the branch or jump before it; move the 'la' before the branch [-Wdelay-slot]\n", 1),
    ("delay-slot fires on a branch after a branch",
     {"a.asm": ORG + "here    beq t0, t1, here\n        j here\n        nop\n"}, [],
     "a.asm:3:9: warning: 'j' stands in the delay slot of the branch or jump before it; put a "
     "'nop' (or another instruction) between them [-Wdelay-slot]\n", 1),
    ("delay-slot is silent on la before the jump and li in the slot",
     {"a.asm": ORG + "        la t0, $80001234\n        jr ra\n        li t1, 5\n"
      "        j $80000400\n        nop\n"}, [], "", 0),
    ("delay-slot fires on the FPU branches, b and bal in a delay slot",
     {"a.asm": ORG + "here    bc1f here\n        b here\n        bal here\n        bc1tl here\n"
      "        nop\n"}, [],
     "a.asm:3:9: warning: 'b' stands in the delay slot of the branch or jump before it; put a "
     "'nop' (or another instruction) between them [-Wdelay-slot]\n"
     "a.asm:4:9: warning: 'bal' stands in the delay slot of the branch or jump before it; put a "
     "'nop' (or another instruction) between them [-Wdelay-slot]\n"
     "a.asm:5:9: warning: 'bc1tl' stands in the delay slot of the branch or jump before it; put "
     "a 'nop' (or another instruction) between them [-Wdelay-slot]\n", 1),
    ("delay-slot fires on li.s after a jump",
     {"a.asm": ORG + "        jr ra\n        li.s f0, 1.5\n"}, [],
     "a.asm:3:9: warning: 'li.s' is three instructions, so only its 'lui' runs in the delay slot "
     "of the branch or jump before it; move the 'li.s' before the branch [-Wdelay-slot]\n", 1),
    ("delay-slot is silent on one word after the FPU branches and b",
     {"a.asm": ORG + "here    bc1t here\n        nop\n        b here\n        li t0, 1\n"
      "        bal here\n        mov.s f0, f1\n"}, [], "", 0),
    # delay-slot-label
    ("delay-slot-label fires on a label at the next statement after a jump",
     {"a.asm": ORG + "        jr ra\nnext    addiu sp, sp, -8\n        jr ra\nother:\n"
      "; the routine after it\n\n        lw t0, 0(sp)\n        j next\ntable   dw 1\n"}, [],
     "a.asm:3:1: warning: 'next' labels the delay slot of the 'jr' before it, so its 'addiu' runs "
     "after the 'jr' too; put a 'nop' after the 'jr' [-Wdelay-slot-label]\n"
     "a.asm:5:1: warning: 'other' labels the delay slot of the 'jr' before it, so its 'lw' runs "
     "after the 'jr' too; put a 'nop' after the 'jr' [-Wdelay-slot-label]\n"
     "a.asm:10:1: warning: 'table' labels the delay slot of the 'j' before it, so its data runs "
     "as an instruction after the 'j'; put a 'nop' after the 'j' [-Wdelay-slot-label]\n", 1),
    ("delay-slot-label fires through directives that emit nothing",
     {"a.asm": ORG + "        bc1f later\n        report\n        align 4\nlater   lw t0, 0(sp)\n"}, [],
     "a.asm:5:1: warning: 'later' labels the delay slot of the 'bc1f' before it, so its 'lw' runs "
     "after the 'bc1f' too; put a 'nop' after the 'bc1f' [-Wdelay-slot-label]\n", 1),
    ("delay-slot-label is silent past a filled slot, on a labelled nop, and past padding or org",
     {"a.asm": ORG + "        jr ra\n        nop\nnext    addiu sp, sp, -8\n        j next\n"
      "slot    nop\n        jr ra\nCONST   equ 5\n        nop\n        nop\n        b next\n"
      "        align 16\npad     dw 0\n        b next\n        org $80001000\nfar     nop\n"},
     [], "", 0),
    ("delay-slot-label leaves a mnemonic in column 0 to column-label",
     {"a.asm": ORG + "        jr ra\nnop\n        dw 0\n"}, [],
     "a.asm:3:1: warning: 'nop' in column 0 is a label, not an instruction, and nothing is "
     "assembled for it; indent it with a space, or write 'nop:' if a label is meant "
     "[-Wcolumn-label]\n", 1),
    # macro-in-word
    ("macro-in-word fires on a macro name inside a string",
     {"a.asm": "#define N 5\n" + ORG + "        db \"N64\"\n"}, [],
     "a.asm:3: warning: macro 'N' is replaced inside the string '\"N64\"', which becomes "
     "'\"564\"'; rename the macro to a name that no string of the program holds "
     "[-Wmacro-in-word]\n", 1),
    ("macro-in-word fires on a parameter inside a mnemonic",
     {"a.asm": "#define SET(a, v) la a, v\n" + ORG + "        SET(t0, 5)\n"}, [],
     "a.asm:1: warning: parameter 'a' of macro 'SET' is replaced inside the word 'la', which "
     "becomes 'l<a>' with <a> the argument; rename the parameter [-Wmacro-in-word]\n"
     "a.asm:3: error: unknown instruction 'lt0'\n", 2),
    ("macro-in-word tells each place in a string apart, and says a repeat once",
     {"a.asm": "#define N 5\n" + ORG + "        db \"N N\", \"N N\"\n"}, [],
     "a.asm:3: warning: macro 'N' is replaced inside the string '\"N N\"', which becomes "
     "'\"5 N\"'; rename the macro to a name that no string of the program holds "
     "[-Wmacro-in-word]\n"
     "a.asm:3: warning: macro 'N' is replaced inside the string '\"N N\"', which becomes "
     "'\"N 5\"'; rename the macro to a name that no string of the program holds "
     "[-Wmacro-in-word]\n", 1),
    ("macro-in-word does not carry a quote left open into the next line",
     {"a.asm": "#define N 5\n" + ORG + "        db \"x\", \"N\n        dw 0, 0, 0, 0, 0, N\n"}, [],
     "a.asm:3: warning: macro 'N' is replaced inside the string '\"N', which becomes "
     "'\"5'; rename the macro to a name that no string of the program holds "
     "[-Wmacro-in-word]\n"
     "a.asm:3: error: unterminated string\n", 2),
    ("macro-in-word is silent on whole-word uses",
     {"a.asm": "#define N 5\n#define SET(reg, v) la reg, v\n" + ORG +
      "        SET(t0, N)\n        db \"n64\", N\n"}, [], "", 0),
    # load-without-base
    ("load-without-base fires on a label operand",
     {"a.asm": ORG + "        lw t0, table\n        jr ra\n        nop\ntable   dw 1\n"}, [],
     "a.asm:2:9: warning: 'lw' has no base register, so it uses the low 16 bits of 'table' "
     "($8000040c) off r0, address $40c; write 'la at, table' and 'lw t0, 0(at)' "
     "[-Wload-without-base]\n", 1),
    ("load-without-base is silent with a base or a small constant",
     {"a.asm": ORG + "OFFS    equ 8\n        lw t0, OFFS\n        lw t0, (t1)\n"
      "        sw t0, 16\n        lw t0, OFFS(t1)\n"}, [], "", 0),
    ("load-without-base fires on FPU loads and stores of a label, and on %lo without its base",
     {"a.asm": ORG + "        lwc1 f0, table\n        sdc1 f2, table\n        lw t1, %lo(table)\n"
      "        jr ra\n        nop\ntable   dw 1, 2\n"}, [],
     "a.asm:2:9: warning: 'lwc1' has no base register, so it uses the low 16 bits of 'table' "
     "($80000414) off r0, address $414; write 'la at, table' and 'lwc1 f0, 0(at)' "
     "[-Wload-without-base]\n"
     "a.asm:3:9: warning: 'sdc1' has no base register, so it uses the low 16 bits of 'table' "
     "($80000414) off r0, address $414; write 'la at, table' and 'sdc1 f2, 0(at)' "
     "[-Wload-without-base]\n"
     "a.asm:4:9: warning: 'lw' has no base register, so it uses '%lo(table)' ($414) off r0; write "
     "'lui at, %hi(table)' and 'lw t1, %lo(table)(at)' [-Wload-without-base]\n", 1),
    ("load-without-base is silent on FPU loads and stores with a base or a small constant",
     {"a.asm": ORG + "OFFS    equ 8\n        lwc1 f0, (t1)\n        lwc1 f0, OFFS\n"
      "        ldc1 f2, OFFS(t1)\n        lui t0, %hi(table)\n        swc1 f4, %lo(table)(t0)\n"
      "        jr ra\n        nop\ntable   dw 1, 2\n"}, [], "", 0),
    # jalr-order
    ("jalr-order fires on GNU's order",
     {"a.asm": ORG + "        jalr ra, t9\n        nop\n"}, [],
     "a.asm:2:9: warning: 'jalr ra, t9' jumps to ra and puts the return address in t9: the "
     "jump target comes first; write 'jalr t9, ra' [-Wjalr-order]\n", 1),
    ("jalr-order is silent on the target first",
     {"a.asm": ORG + "        jalr t9, ra\n        nop\n"}, [], "", 0),
    # precedence
    ("precedence fires where C would differ",
     {"a.asm": ORG + "        addiu t0, 2+3*4\n"}, [],
     "a.asm:2:19: warning: '2+3*4' is worked out strictly left to right as (2+3)*4 = 20 ($14), "
     "not as C's precedence would give (14 ($e)); write (2+3)*4 or 2+(3*4) to say which is "
     "meant [-Wprecedence]\n", 1),
    ("precedence fires on power above multiplication",
     {"a.asm": ORG + "        dw 2*3^2\n"}, [],
     "a.asm:2:12: warning: '2*3^2' is worked out strictly left to right as (2*3)^2 = 36 ($24), "
     "not as C's precedence would give (18 ($12)); write (2*3)^2 or 2*(3^2) to say which is "
     "meant [-Wprecedence]\n", 1),
    ("precedence looks inside brackets",
     {"a.asm": ORG + "        addiu t0, -(1+2*2)\n"}, [],
     "a.asm:2:21: warning: '1+2*2' is worked out strictly left to right as (1+2)*2 = 6 ($6), "
     "not as C's precedence would give (5 ($5)); write (1+2)*2 or 1+(2*2) to say which is "
     "meant [-Wprecedence]\n", 1),
    ("precedence is silent where both readings agree",
     {"a.asm": ORG + "        addiu t0, 3*4+2\n        addiu t0, 2+(3*4)\n        dw 1+2+3, 8/2*2\n"
      "        lw t0, 4*2+1(sp)\n"}, [], "", 0),
    ("precedence reads past FPU registers and float literals",
     {"a.asm": ORG + "        lwc1 f0, 2+3*4(t0)\n        float 1.5e-3, 2+3*4\n"}, [],
     "a.asm:2:18: warning: '2+3*4' is worked out strictly left to right as (2+3)*4 = 20 ($14), "
     "not as C's precedence would give (14 ($e)); write (2+3)*4 or 2+(3*4) to say which is "
     "meant [-Wprecedence]\n"
     "a.asm:3:23: warning: '2+3*4' is worked out strictly left to right as (2+3)*4 = 20 ($14), "
     "not as C's precedence would give (14 ($e)); write (2+3)*4 or 2+(3*4) to say which is "
     "meant [-Wprecedence]\n", 1),
    ("precedence is silent on float literals with signed exponents",
     {"a.asm": ORG + "        float 1.0e-5, -2.5e+3, 3*4+2\n        li.s f0, -1.5e-2\n"
      "        ctc1 t0, fcsr\n        swc1 f2, 4*2+1(sp)\n"}, [], "", 0),
    # misaligned-code
    ("misaligned-code fires once after an odd run of data",
     {"a.asm": ORG + "        db 1, 2, 3\n        jr ra\n        nop\n"}, [],
     "a.asm:3:9: warning: instruction at $80000403 is not on a 4-byte boundary; pad the data "
     "before it with 'dcb 1, 0' [-Wmisaligned-code]\n", 1),
    ("misaligned-code is silent after whole words of data",
     {"a.asm": ORG + "        db 1, 2, 3, 4\n        dh 5, 6\n        jr ra\n        nop\n"}, [], "", 0),
    ("misaligned-code counts li.s as code",
     {"a.asm": ORG + "        db 1\n        li.s f0, 1.0\n"}, [],
     "a.asm:3:9: warning: instruction at $80000401 is not on a 4-byte boundary; pad the data "
     "before it with 'dcb 3, 0' [-Wmisaligned-code]\n", 1),
    # boot-load-size
    ("boot-load-size fires with -r on a program over 1 MB",
     {"a.asm": ORG + "        dcb $100001, 0\n"}, ["-r"],
     "a.asm: warning: the program is 1048577 bytes, but the boot code loads only its first "
     "1048576 bytes; load the rest from the cartridge yourself, or make the program smaller "
     "[-Wboot-load-size]\n", 1),
    ("boot-load-size is silent at 1 MB, and without -r",
     {"a.asm": ORG + "        dcb $100000, 0\n"}, ["-r"], "", 0),
    ("boot-load-size needs -r",
     {"a.asm": ORG + "        dcb $100001, 0\n"}, [], "", 0),

    # extension
    ("extension is off unless asked for",
     {"a.asm": ORG + "HIGH    equ %hi(table)\n        lui t0, HIGH\n        lw t1, %lo(table)(t0)\n"
      "        add.s f0, f1, f2\n        b table\n        nop\ntable   float 1.5\n"}, [], "", 0),
    ("extension fires with -Wextension on every word and %hi or %lo term beyond the base language",
     {"a.asm": ORG + "HIGH    equ %hi(table)\n        lui t0, HIGH\n        lw t1, %LO(table)(t0)\n"
      "        add.s f0, f1, f2\n        teq t0, t1\n        tlbp\n        dmfc0 t0, status\n"
      "        ddivu t0, t1\n        bal here\n        nop\nhere    align 8\n"
      "table   float 1.5\n        double -2.5\n        li.s f4, 0.5\n"
      "        addiu t0, t0, 4\n        db \"%hi(x)\", 10%10\n"}, ["-Wextension"],
     "a.asm:2:13: warning: %hi is beyond the base language [-Wextension]\n"
     "a.asm:4:16: warning: %lo is beyond the base language [-Wextension]\n"
     "a.asm:5:9: warning: 'add.s' is beyond the base language [-Wextension]\n"
     "a.asm:6:9: warning: 'teq' is beyond the base language [-Wextension]\n"
     "a.asm:7:9: warning: 'tlbp' is beyond the base language [-Wextension]\n"
     "a.asm:8:9: warning: 'dmfc0' is beyond the base language [-Wextension]\n"
     "a.asm:9:9: warning: 'ddivu' is beyond the base language [-Wextension]\n"
     "a.asm:10:9: warning: 'bal' is beyond the base language [-Wextension]\n"
     "a.asm:12:9: warning: 'align' is beyond the base language [-Wextension]\n"
     "a.asm:13:9: warning: 'float' is beyond the base language [-Wextension]\n"
     "a.asm:14:9: warning: 'double' is beyond the base language [-Wextension]\n"
     "a.asm:15:9: warning: 'li.s' is beyond the base language [-Wextension]\n", 1),
    ("extension is silent on the base language with -Wextension",
     {"a.asm": ORG + "        lui t0, (table+$8000)>16\n        lw t1, table&$FFFF(t0)\n"
      "        dw 10%4, %1010\n        jr ra\n        nop\ntable   dw 1\n"}, ["-Wextension"],
     "", 0),

    # RSP mode: the checks read each statement in the instruction set in force
    # there, and the register-kind check.
    ("delay-slot fires in RSP mode after its jumps and branches",
     {"a.asm": ORG + "        rsp\nhere    beq t0, t1, here\n        j here\n        jal here\n"
      "        nop\n        jr ra\n        la t0, $0123\n"}, [],
     "a.asm:4:9: warning: 'j' stands in the delay slot of the branch or jump before it; put a "
     "'nop' (or another instruction) between them [-Wdelay-slot]\n"
     "a.asm:5:9: warning: 'jal' stands in the delay slot of the branch or jump before it; put a "
     "'nop' (or another instruction) between them [-Wdelay-slot]\n"
     "a.asm:8:9: warning: 'la' is two instructions, so only its 'lui' runs in the delay slot of "
     "the branch or jump before it; move the 'la' before the branch [-Wdelay-slot]\n", 1),
    ("delay-slot-label fires in RSP mode, and is silent on a labelled vnop",
     {"a.asm": ORG + "        rsp\n        jr ra\nnext    vadd v1, v2, v3\n        bnez t0, next\n"
      "spare   vnop\n        b next\ntable   dw 1\n"}, [],
     "a.asm:4:1: warning: 'next' labels the delay slot of the 'jr' before it, so its 'vadd' runs "
     "after the 'jr' too; put a 'nop' after the 'jr' [-Wdelay-slot-label]\n"
     "a.asm:8:1: warning: 'table' labels the delay slot of the 'b' before it, so its data runs "
     "as an instruction after the 'b'; put a 'nop' after the 'b' [-Wdelay-slot-label]\n", 1),
    ("delay-slot is silent in RSP mode on one word in each slot",
     {"a.asm": ORG + "        rsp\nhere    jalr t9, ra\n        vnop\n        bal here\n"
      "        mfc2 t0, v3[4]\n        jr ra\n        li t1, 5\n"}, [], "", 0),
    ("register-kind fires on v0 and v1 as the general register of the vector unit's moves",
     {"a.asm": ORG + "v2      equr t3\n        rsp\n        mfc2 v0, v3[4]\n        mtc2 v1, v2[0]\n"
      "        cfc2 V0, vcc\n        mtc2 v2, v4[0]\n"}, [],
     "a.asm:4:14: warning: 'v0' is the general register v0 (r2) here, not the vector register v0: "
     "the first operand of 'mfc2' is always a general register; write r2 if the general register "
     "is meant, and 'vmov' to copy between vector registers [-Wregister-kind]\n"
     "a.asm:5:14: warning: 'v1' is the general register v1 (r3) here, not the vector register v1: "
     "the first operand of 'mtc2' is always a general register; write r3 if the general register "
     "is meant, and 'vmov' to copy between vector registers [-Wregister-kind]\n"
     "a.asm:6:14: warning: 'V0' is the general register v0 (r2) here, not the vector register v0: "
     "the first operand of 'cfc2' is always a general register; write r2 if the general register "
     "is meant [-Wregister-kind]\n"
     "a.asm:7:14: warning: 'v2' is the general register t3 (r11) here, not the vector register "
     "v2: the first operand of 'mtc2' is always a general register; write r11 if the general "
     "register is meant, and 'vmov' to copy between vector registers [-Wregister-kind]\n", 1),
    ("register-kind is silent on other general registers, on scalar code, on bases and in CPU mode",
     {"a.asm": ORG + "        addu v0, v0, v1\n        rsp\n        mfc2 t0, v3[4]\n"
      "        mtc2 r3, v2[0]\n        ctc2 r2, vcc\n        addu v0, v0, v1\n"
      "        lqv v1[0], 0(v0)\n        sw v1, 4(v0)\n        mfc0 v0, sp_status\n"
      "        vadd v0, v1, v1[0]\n        mtc2 v1, v2[0] ; lint: allow register-kind\n"
      "        cpu\n        addu v0, v1, v1\n"}, [], "", 0),
    ("vortel's errors in RSP mode name the register and the operand",
     {"a.asm": ORG + "v9      dw 0\n        rsp\n        addu v5, t0, t1\n        addu v9, t0, t1\n"
      "        vadd v1, t0, v2\n        lqv v1[0], 16(v2)\n        lqv v1[0], table\n"
      "        mult t0, t1\n        beql t0, t1, table\n        cpu\n        vadd v1, v2, v3\n"
      "table   dw 0\n"}, [],
     "a.asm:4: error: symbol 'v5' is not defined: v5 is a vector register, which only the vector "
     "unit's operands take; operand 1 of 'addu' takes a general register (r0 to r31, t0 and the "
     "like)\n"
     "a.asm:5: error: wrong type of parameter: 'v9' is the label or value v9 here, not a "
     "register, since only the vector unit's operands take vector registers; operand 1 of 'addu' "
     "takes a general register (r0 to r31, t0 and the like)\n"
     "a.asm:6: error: vector register expected: 't0' is a general register, and operand 2 of "
     "'vadd' takes a vector register (v0 to v31); 'mtc2' moves a general register into an "
     "element of one\n"
     "a.asm:7: error: symbol 'v2' is not defined: v2 is a vector register, which only the vector "
     "unit's operands take; the base of 'lqv' takes a general register (r0 to r31, t0 and the "
     "like)\n"
     "a.asm:8: error: parameter expected: 'lqv' has no form without a base register; write its "
     "address as offset(base), such as table(zero)\n"
     "a.asm:9: error: the RSP does not have 'mult'; RSP mode takes the RSP's own words and part "
     "of the CPU's scalar ones, and 'cpu' switches back to the CPU\n"
     "a.asm:10: error: the RSP does not have 'beql': it has no likely branches; write 'beq' and "
     "put in its delay slot what may run either way\n"
     "a.asm:12: error: unknown instruction 'vadd': it is the RSP's, known only in RSP mode; "
     "write 'rsp' before the microcode\n", 2),
    ("an undefined symbol is named past vector and FPU registers",
     {"a.asm": ORG + "        lwc1 f0, drawx(t0)\n        rsp\n        sqv v2[0], drawy(t0)\n"}, [],
     "a.asm:2: error: symbol 'drawx' is not defined; define it as a label or with 'equ', or "
     "check its spelling\n"
     "a.asm:4: error: symbol 'drawy' is not defined; define it as a label or with 'equ', or "
     "check its spelling\n", 2),
    ("immediate checks leave vector offsets and the RSP's COP0 numbers to vortel, and still see scalar code",
     {"a.asm": ORG + "        rsp\n        lqv v1[0], 1008(t0)\n        sqv v2[0], -1024(t0)\n"
      "        ldv v3[0], 504(zero)\n        lbv v1[15], -64(t0)\n        mfc0 t0, 15\n"
      "        mtc0 t1, sp_semaphore\n        lw t0, -4(sp)\n        addiu t1, 70000\n"}, [],
     "a.asm:10:9: warning: value 70000 ($11170) does not fit the sign-extended 16-bit field of "
     "'addiu' (-32768..32767) and becomes 4464 ($1170); load the value into a register with "
     "'la at, $11170' and use 'addu' [-Wtruncated-immediate]\n", 1),
    ("precedence weighs vector offsets and numbered control registers, past vector operands",
     {"a.asm": ORG + "        rsp\n        lqv v1[0], 16+16*2(t0)\n        mtc0 t0, 1+2*3+0\n"
      "        vmudh v1, v2, v3[1q]\n        ctc2 t0, vcc\n        sqv v1[0], 16*2+16(t0)\n"}, [],
     "a.asm:3:20: warning: '16+16*2' is worked out strictly left to right as (16+16)*2 = 64 "
     "($40), not as C's precedence would give (48 ($30)); write (16+16)*2 or 16+(16*2) to say "
     "which is meant [-Wprecedence]\n"
     "a.asm:4:18: warning: '1+2*3+0' is worked out strictly left to right as (1+2)*3+0 = 9 ($9), "
     "not as C's precedence would give (7 ($7)); write (1+2)*3+0 or 1+(2*3)+0 to say which is "
     "meant [-Wprecedence]\n", 1),
    ("extension fires in RSP mode on every word of the RSP and on rsp and cpu",
     {"a.asm": ORG + "        rsp\n        vadd v1, v2, v3\n        lqv v1[0], 0(t0)\n"
      "        mfc2 t0, v1[2]\n        mfc0 t0, sp_status\n        vnop\n        addu t0, t1, t2\n"
      "        lw t0, 0(t1)\n        cpu\n        mfc0 t0, status\n"}, ["-Wextension"],
     "a.asm:2:9: warning: 'rsp' is beyond the base language [-Wextension]\n"
     "a.asm:3:9: warning: 'vadd' is beyond the base language [-Wextension]\n"
     "a.asm:4:9: warning: 'lqv' is beyond the base language [-Wextension]\n"
     "a.asm:5:9: warning: 'mfc2' is beyond the base language [-Wextension]\n"
     "a.asm:6:9: warning: 'mfc0' is beyond the base language [-Wextension]\n"
     "a.asm:7:9: warning: 'vnop' is beyond the base language [-Wextension]\n"
     "a.asm:10:9: warning: 'cpu' is beyond the base language [-Wextension]\n", 1),
    ("column-label knows the RSP's words in RSP mode only",
     {"a.asm": ORG + "vnop\n        rsp\nvmudh\n        cpu\n"}, [],
     "a.asm:4:1: warning: 'vmudh' in column 0 is a label, not an instruction, and nothing is "
     "assembled for it; indent it with a space, or write 'vmudh:' if a label is meant "
     "[-Wcolumn-label]\n", 1),
    ("every pass starts on the CPU, whatever mode the one before ended in",
     {"a.asm": ORG + "        j later\n        nop\n        mult t0, t1\nlater   rsp\n        vnop\n"},
     [], "", 0),

    # Controls.
    ("-Wno-NAME turns a check off",
     {"a.asm": ORG + "        li t2, $12345678\n        jalr ra, t9\n        nop\n"},
     ["-Wno-li-range", "-Wno-jalr-order"], "", 0),
    ("the last of -WNAME and -Wno-NAME wins",
     {"a.asm": ORG + "        b here\n        li t2, $12345678\nhere    nop\n"},
     ["-Wextension", "-Wno-extension", "-Wno-li-range", "-Wli-range"],
     "a.asm:3:9: warning: 'li' loads 16 bits: 305419896 ($12345678) becomes 22136 ($5678); "
     "write 'la t2, $12345678' for a 32-bit value [-Wli-range]\n", 1),
    ("an allow comment on the line or the line before silences one place",
     {"a.asm": ORG + "        li t2, $12345678 ; lint: allow li-range\n"
      "        ; lint: allow li-range, jalr-order\n        li t2, $12345678\n"
      "        li t2, $12345678 ; lint: allow precedence\n"}, [],
     "a.asm:5:9: warning: 'li' loads 16 bits: 305419896 ($12345678) becomes 22136 ($5678); "
     "write 'la t2, $12345678' for a 32-bit value [-Wli-range]\n", 1),
    ("findings in an include name the include and its line",
     {"a.asm": ORG + "#include part.inc\n        jr ra\n        nop\n",
      "part.inc": "        nop\n        li t2, $12345678\n"}, ["a.asm"],
     "part.inc:2:9: warning: 'li' loads 16 bits: 305419896 ($12345678) becomes 22136 ($5678); "
     "write 'la t2, $12345678' for a 32-bit value [-Wli-range]\n", 1),
    ("findings in an include found beside the file naming it name it as written",
     {"a.asm": ORG + "#include src/a.inc\n        jr ra\n        nop\n",
      "src/a.inc": "#include b.inc\n", "src/b.inc": "        incbin \"t.bin\"\n"
      "        li t2, $12345678\n", "src/t.bin": "DATA"}, ["a.asm"],
     "b.inc:2:9: warning: 'li' loads 16 bits: 305419896 ($12345678) becomes 22136 ($5678); "
     "write 'la t2, $12345678' for a 32-bit value [-Wli-range]\n", 1),
    ("an allow comment in an include found beside the file naming it is read there",
     {"a.asm": ORG + "#include src/a.inc\n        jr ra\n        nop\n",
      "src/a.inc": "#include b.inc\n",
      "src/b.inc": "        li t2, $12345678 ; lint: allow li-range\n"}, ["a.asm"], "", 0),
    ("findings in a macro expansion name the calling line, without a column",
     {"a.asm": "#define LOAD(r) li r, $12345678\n" + ORG + "        nop\n        LOAD(t2)\n"}, [],
     "a.asm:4: warning: 'li' loads 16 bits: 305419896 ($12345678) becomes 22136 ($5678); "
     "write 'la t2, $12345678' for a 32-bit value [-Wli-range]\n", 1),
    ("the source name gets .asm as vortel gives it",
     {"prog.asm": ORG + "        jalr ra, t9\n        nop\n"}, ["prog"],
     "prog.asm:2:9: warning: 'jalr ra, t9' jumps to ra and puts the return address in t9: the "
     "jump target comes first; write 'jalr t9, ra' [-Wjalr-order]\n", 1),

    # vortel's own diagnostics, and going on where vortel halts.
    ("vortel's errors name the symbol, and every line is still checked",
     {"a.asm": ORG + "        addiu t0, drawx\n        frob t1\n        li t2, $12345678\n"}, [],
     "a.asm:2: error: symbol 'drawx' is not defined; define it as a label or with 'equ', or "
     "check its spelling\n"
     "a.asm:3: error: unknown instruction 'frob'\n"
     "a.asm:4:9: warning: 'li' loads 16 bits: 305419896 ($12345678) becomes 22136 ($5678); "
     "write 'la t2, $12345678' for a 32-bit value [-Wli-range]\n", 2),
    ("vortel's warnings come out once, however many passes",
     {"a.asm": ORG + "        j later\n        nop\n        beq t0, t1, $90000000\n        nop\n"
      "later   jr ra\n        nop\n"}, [],
     "a.asm:4: warning: branch out of range\n", 1),
    ("a label defined twice is named",
     {"a.asm": ORG + "twice   nop\ntwice   nop\n"}, [],
     "a.asm:3: error: symbol 'twice' is already defined; give one of them another name\n", 2),
    ("a built-in name taken by a label, 'equ', 'equr' or 'equne' is named with its kind",
     {"a.asm": ORG + "count   equr s2\nCount   equ 5\nstatus:\nt0      equne 1\nr8      nop\n"
      "zero    equ 0\npc      equ 4\n"}, [],
     "a.asm:2: error: symbol 'count' is already defined: it is the built-in name of COP0 "
     "register 9; give the symbol another name\n"
     "a.asm:3: error: symbol 'Count' is already defined: it is the built-in name of COP0 "
     "register 9; give the symbol another name\n"
     "a.asm:4: error: symbol 'status' is already defined: it is the built-in name of COP0 "
     "register 12; give the symbol another name\n"
     "a.asm:5: error: symbol 't0' is already defined: it is the built-in name of general "
     "register r8; give the symbol another name\n"
     "a.asm:6: error: symbol 'r8' is already defined: it is the built-in name of general "
     "register r8; give the symbol another name\n"
     "a.asm:7: error: symbol 'zero' is already defined: it is the built-in name of general "
     "register r0; give the symbol another name\n"
     "a.asm:8: error: symbol 'pc' is already defined: it is the built-in name of the program "
     "counter; give the symbol another name\n", 2),
    ("circular definitions name the symbols",
     {"a.asm": ORG + "first   equ second+1\nsecond  equ first+1\n        dw first\n"}, [],
     "a.asm: error: irresolvable uncertainty: 'first', 'second' never become known; look for symbols "
     "defined in terms of each other\n", 2),

    # Command line and files.
    ("a missing source is an error",
     {"other.asm": ""}, ["missing.asm"],
     "vortel-lint: error: cannot read 'missing.asm': No such file or directory\n", 2),
    ("a directory as the source is named as one",
     {"a.asm": ORG, "src.asm": DIRECTORY}, ["src.asm"],
     "vortel-lint: error: cannot read 'src.asm': Is a directory\n", 2),
    ("a source without read permission says so",
     {"a.asm": ORG, "locked.asm": (ORG, 0o000)}, ["locked.asm"],
     "vortel-lint: error: cannot read 'locked.asm': Permission denied\n", 2),
    ("an unknown check is a bad command line",
     {"a.asm": ORG}, ["a.asm", "-Wno-everything"],
     "vortel-lint: error: unknown check 'everything'\n"
     "usage: vortel-lint <asm file> [-r] [-WNAME | -Wno-NAME]...\n", 2),
    ("no source is a bad command line",
     {"a.asm": ORG}, ["!", "-r"],
     "vortel-lint: error: no source file given\nusage: vortel-lint <asm file> [-r] [-WNAME | -Wno-NAME]...\n",
     2),
    ("an include that cannot be found ends the run, its scratch files removed",
     {"a.asm": ORG + "#include missing.inc\n        li t2, $12345678\n"}, [],
     "a.asm:2: error: cannot open the file 'missing.inc': No such file or directory (looked for "
     "in the current directory and beside the program)\n", 2),
    ("a missing file of '#imacros' in an include is reported at its directive",
     {"a.asm": ORG + "        nop\n#include sub.inc\n        nop\n",
      "sub.inc": "        nop\n\n#include other.inc\n; a remark\n#imacros gone.inc\n",
      "other.inc": "        nop\n"}, ["a.asm"],
     "sub.inc:5: error: cannot open the file 'gone.inc': No such file or directory (looked for "
     "in the current directory and beside the program)\n", 2),
    ("an include missing beside the file naming it names all three places",
     {"a.asm": ORG + "#include src/a.inc\n", "src/a.inc": "#include b.inc\n",
      "src/b.inc": "        nop\n#include gone.inc\n"}, ["a.asm"],
     "b.inc:2: error: cannot open the file 'gone.inc': No such file or directory (looked for "
     "in the current directory, beside the program and beside the file that names it)\n", 2),
    ("an include that names a directory says so at its directive",
     {"a.asm": ORG + "#include parts\n", "parts": DIRECTORY}, ["a.asm"],
     "a.asm:2: error: cannot open the file 'parts': Is a directory (looked for in the current "
     "directory and beside the program)\n", 2),
    ("a vortel run's work files in the folder are left alone",
     {"a.asm": ORG + "        nop\n", "temp.tmp": "a vortel run's first stream\n",
      "temp2.tmp": "a vortel run's final stream\n"}, ["a.asm"], "", 0),
]


def run_case(lint, files, arguments):
    with tempfile.TemporaryDirectory(prefix="lint-") as work:
        for name, text in files.items():
            path = os.path.join(work, name)
            if text is DIRECTORY:
                os.mkdir(path)
                continue
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text[0] if isinstance(text, tuple) else text)
            if isinstance(text, tuple):
                os.chmod(path, text[1])
        # Options alone get the first file as the source; "!" first means exactly these.
        if arguments[:1] == ["!"]:
            arguments = arguments[1:]
        elif all(argument.startswith("-") for argument in arguments):
            arguments = [next(iter(files))] + arguments
        scratch = tempfile.mkdtemp(prefix="lint-tmp-")
        result = subprocess.run([lint] + arguments, cwd=work, capture_output=True, timeout=120,
                                env=dict(os.environ, TMPDIR=scratch))
        after = {}
        found = []
        for folder, folders, names in os.walk(work):
            # A folder with files is named by them; an empty one stands for itself.
            if folder != work and not folders and not names:
                after[os.path.relpath(folder, work)] = DIRECTORY
            found += [os.path.relpath(os.path.join(folder, name), work) for name in names]
        for name in found:
            path = os.path.join(work, name)
            mode = os.stat(path).st_mode & 0o777
            os.chmod(path, mode | 0o400)
            with open(path) as f:
                after[name] = f.read()
            if isinstance(files.get(name), tuple):
                after[name] = (after[name], mode)
        leftovers = os.listdir(scratch)
        os.rmdir(scratch) if not leftovers else None
    problems = []
    if after != files:
        problems.append(f"the folder changed: {sorted(after)} (was {sorted(files)})")
    if leftovers:
        problems.append(f"scratch files left behind: {leftovers}")
    if result.stdout:
        problems.append(f"unexpected standard output: {result.stdout!r}")
    return result.stderr.decode(), result.returncode, problems


def main():
    lint = os.path.abspath(sys.argv[1])
    failed = 0
    skipped = 0
    for name, files, arguments, expected, status in CASES:
        # Permissions do not bind the superuser.
        if os.geteuid() == 0 and any(isinstance(text, tuple) for text in files.values()):
            print("skip " + name + " (run as the superuser)")
            skipped += 1
            continue
        stderr, returncode, problems = run_case(lint, files, arguments)
        if stderr != expected:
            problems.append(f"stderr:\n  expected {expected!r}\n  got      {stderr!r}")
        if returncode != status:
            problems.append(f"status: expected {status}, got {returncode}")
        print(("FAIL " if problems else "ok   ") + name)
        for problem in problems:
            print("    " + problem)
        failed += bool(problems)
    print(f"{len(CASES) - failed - skipped} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

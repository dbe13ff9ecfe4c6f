; SYNTAX TEST "source.vortel" "labels, statements, operands and the preprocessor"

; A label starts in column 0, with or without a colon.
loop:   addiu t0, t0, 1         ; count
; <---- entity.name.label.vortel
;   ^ punctuation.separator.label.vortel
;       ^^^^^ keyword.other.mnemonic.vortel
;             ^^ variable.language.register.vortel
;               ^ punctuation.separator.operand.vortel
;                     ^ constant.numeric.decimal.vortel
;                               ^^^^^^^ comment.line.semicolon.vortel
;                               ^ punctuation.definition.comment.vortel
third nop
; <----- entity.name.label.vortel
;     ^^^ keyword.other.mnemonic.vortel

; Whatever starts in column 0 is a label, mnemonics and tabs included.
nop
; <--- entity.name.label.vortel - keyword.other.mnemonic.vortel
	nop
; <- entity.name.label.vortel invalid.deprecated.tab-in-label.vortel
;^^^ entity.name.label.vortel - keyword.other.mnemonic.vortel invalid.deprecated.tab-in-label.vortel
wait	for vblank
; <---- entity.name.label.vortel
;   ^ invalid.deprecated.tab-in-label.vortel
;    ^^^ entity.name.label.vortel
;        ^^^^^^ - entity.name.label.vortel keyword.other.mnemonic.vortel
nop:    nop
; <--- entity.name.label.vortel
;       ^^^ keyword.other.mnemonic.vortel
next:nop
;    ^^^ keyword.other.mnemonic.vortel
loopnop
; <------- entity.name.label.vortel - keyword.other.mnemonic.vortel

; A mnemonic is a whole word ended by a blank, a colon or the end of the line.
        nop,
;       ^^^^ - keyword.other.mnemonic.vortel
        lbu t0, 4(sp)
;       ^^^ keyword.other.mnemonic.vortel
;                ^ punctuation.section.parens.begin.vortel
;                 ^^ variable.language.register.vortel
;                   ^ punctuation.section.parens.end.vortel
        dsll32 t0, t1, 4
;       ^^^^^^ keyword.other.mnemonic.vortel
        ADDIU T0, ZERO, $FF
;       ^^^^^ keyword.other.mnemonic.vortel
;             ^^ variable.language.register.vortel
;                 ^^^^ variable.language.register.vortel
;                       ^^^ constant.numeric.hex.vortel
        bne t0, t1, loop
;       ^^^ keyword.control.mnemonic.branch.vortel
;                   ^^^^ - variable.language.register.vortel entity.name.label.vortel
        jalr t9, ra
;       ^^^^ keyword.control.mnemonic.branch.vortel
        la t0, table
;       ^^ keyword.other.mnemonic.pseudo.vortel
        lw t0, table
;              ^^^^^ - keyword.other.mnemonic.vortel keyword.control.mnemonic.branch.vortel
        dw nop
;          ^^^ - keyword.other.mnemonic.vortel

; Directives and assignments.
        org $80000400
;       ^^^ support.function.directive.control.vortel
;           ^^^^^^^^^ constant.numeric.hex.vortel
        incbin "data.bin"
;       ^^^^^^ support.function.directive.data.vortel
;              ^^^^^^^^^^ string.quoted.double.vortel
size    equ 16
; <---- entity.name.constant.vortel
;       ^^^ keyword.other.assignment.vortel
;           ^^ constant.numeric.decimal.vortel
hidden: equne size*2
; <------ entity.name.constant.vortel
;       ^^^^^ keyword.other.assignment.vortel
;                 ^ keyword.operator.arithmetic.vortel
ptr     equr t0
; <--- entity.name.variable.register-alias.vortel
;       ^^^^ keyword.other.assignment.vortel
;            ^^ variable.language.register.vortel
equal   nop
; <----- entity.name.label.vortel

; Numbers in four bases; % and # are prefixes only where a term starts.
        dw 255, $ff, 0xFF, %1111, #377, 010
;          ^^^ constant.numeric.decimal.vortel
;               ^^^ constant.numeric.hex.vortel
;                    ^^^^ constant.numeric.hex.vortel
;                          ^^^^^ constant.numeric.binary.vortel
;                                 ^^^^ constant.numeric.octal.vortel
;                                       ^^^ constant.numeric.decimal.vortel
        dw 100%11, (%11), -#7, ~$f
;             ^ keyword.operator.arithmetic.vortel
;              ^^ constant.numeric.decimal.vortel
;                   ^^^ constant.numeric.binary.vortel
;                          ^^ constant.numeric.octal.vortel
;                               ^^ constant.numeric.hex.vortel
;                              ^ keyword.operator.bitwise.vortel
        dw 0X10, $t0, 12z, #8
;          ^^^^ - constant.numeric.hex.vortel constant.numeric.decimal.vortel
;                ^^^ - constant.numeric.hex.vortel variable.language.register.vortel
;                     ^^^ - constant.numeric.decimal.vortel
;                          ^^ - constant.numeric.octal.vortel constant.numeric.decimal.vortel
        dw 1<4, 7!3, 2^10, 16@2, 6&3|1
;           ^ keyword.operator.shift.vortel
;                ^ keyword.operator.bitwise.vortel
;                     ^ keyword.operator.arithmetic.vortel
;                            ^ keyword.operator.arithmetic.vortel
;                                 ^ keyword.operator.bitwise.vortel

; Register names: general, COP0 and pc, never inside longer names.
        mfc0 k0, Status
;                ^^^^^^ variable.language.register.cop0.vortel
        dw pc+8, my_t0, t0x, r31, r00
;          ^^ variable.language.pc.vortel
;                ^^^^^ - variable.language.register.vortel
;                       ^^^ - variable.language.register.vortel
;                            ^^^ variable.language.register.vortel
;                                 ^^^ variable.language.register.vortel

; Strings have no escapes; a ; inside one is no comment.
        db "a;b", 'say "hi"', "it's"    ; three strings
;          ^^^^^ string.quoted.double.vortel
;                 ^^^^^^^^^^ string.quoted.single.vortel
;                             ^^^^^^ string.quoted.double.vortel
;                                       ^^^^^^^^^^^^^^^ comment.line.semicolon.vortel
        ; an indented comment
;       ^^^^^^^^^^^^^^^^^^^^^ comment.line.semicolon.vortel

; Include files and macros.
#include "inc/video regs.inc"   ; registers
; <-------- keyword.control.directive.include.vortel
;         ^^^^^^^^^^^^^^^^^^ string.quoted.double.include.vortel
;                               ^^^^^^^^^^^ comment.line.semicolon.vortel
#INCLUDE lib.inc
; <-------- keyword.control.directive.include.vortel
;        ^^^^^^^ string.unquoted.include.vortel
#imacros 'macros.inc'
; <-------- keyword.control.directive.include.vortel
;         ^^^^^^^^^^ string.quoted.single.include.vortel
#ifdef DEBUG
; <------------ invalid.illegal.directive.vortel
#define SUM(a,b) a+b
; <------- keyword.control.directive.define.vortel
;       ^^^ entity.name.function.macro.vortel
;          ^ punctuation.definition.parameters.begin.vortel
;           ^ variable.parameter.vortel
;            ^ punctuation.separator.parameters.vortel
;             ^ variable.parameter.vortel
;              ^ punctuation.definition.parameters.end.vortel
;                ^^^ meta.preprocessor.define.vortel
#define PUSH(reg) \
;                 ^ constant.character.escape.line-continuation.vortel
        addiu sp, sp, -4 \ rest ignored
; <-------------------------------------- meta.preprocessor.define.vortel
;       ^^^^^ keyword.other.mnemonic.vortel
;             ^^ variable.language.register.vortel
;                        ^ constant.character.escape.line-continuation.vortel
;                          ^^^^^^^^^^^^ comment.line.ignored.vortel
        sw reg, 0(sp)
; <--------------------- meta.preprocessor.define.vortel
;       ^^ keyword.other.mnemonic.vortel
after:  PUSH(ra)
; <----- entity.name.label.vortel - meta.preprocessor.define.vortel
;       ^^^^ entity.name.function.macro.call.vortel
;            ^^ variable.language.register.vortel
#define CALL(r) jalr r, ra\
;                       ^^ variable.language.register.vortel
;                         ^ constant.character.escape.line-continuation.vortel
        nop
#define SAY db "Hi;\
;       ^^^ entity.name.function.macro.vortel
;              ^^^^ string.quoted.double.vortel
;                  ^ constant.character.escape.line-continuation.vortel - string.quoted.double.vortel
        ", 0
; <-------- meta.preprocessor.define.vortel
;       ^^^^ string.quoted.double.vortel
#define ONE 1 ; a \ in a comment continues nothing
;                                             ^^^^ comment.line.semicolon.vortel
one:    dw ONE
; <--- entity.name.label.vortel - meta.preprocessor.define.vortel

; The extension. A mnemonic with dots is one word.
        add.s f1, f2, f3
;       ^^^^^ keyword.other.mnemonic.vortel
;             ^^ variable.language.register.fpu.vortel
;                 ^^ variable.language.register.fpu.vortel
;                     ^^ variable.language.register.fpu.vortel
        c.ngle.d f4, F30
;       ^^^^^^^^ keyword.other.mnemonic.vortel
;                    ^^^ variable.language.register.fpu.vortel
        round.w.s f0, f2
;       ^^^^^^^^^ keyword.other.mnemonic.vortel
        add.sx f1, f2
;       ^^^^^^ - keyword.other.mnemonic.vortel
;              ^^ - variable.language.register.fpu.vortel
        add .s
;       ^^^ keyword.other.mnemonic.vortel
;           ^^ - keyword.other.mnemonic.vortel

; FPU register names are registers only in the operands of the FPU words.
f1:     dw f1
; <-- entity.name.label.vortel
;          ^^ - variable.language.register.fpu.vortel
        lw t0, f1
;              ^^ - variable.language.register.fpu.vortel
        lwc1 f2, 4(sp)
;       ^^^^ keyword.other.mnemonic.vortel
;            ^^ variable.language.register.fpu.vortel
;                  ^^ variable.language.register.vortel
        mtc1 t0, f31                    ; f1 in a comment
;            ^^ variable.language.register.vortel
;                ^^^ variable.language.register.fpu.vortel
;                                       ^^^^^^^^^^^^^^^^ comment.line.semicolon.vortel
        mfc1 t0, $f1, f32, f01
;                ^^^ - variable.language.register.fpu.vortel
;                     ^^^ - variable.language.register.fpu.vortel
;                          ^^^ - variable.language.register.fpu.vortel
        ctc1 t0, FCSR
;       ^^^^ keyword.other.mnemonic.vortel
;                ^^^^ variable.language.register.fpu-control.vortel
        cfc1 t1, f1, fir
;                ^^ - variable.language.register.fpu.vortel
;                    ^^^ variable.language.register.fpu-control.vortel
        add.s fir, f1
;             ^^^ - variable.language.register.fpu-control.vortel
        bc1t f1
;       ^^^^ keyword.control.mnemonic.branch.vortel
;            ^^ - variable.language.register.fpu.vortel
        b f1
;       ^ keyword.control.mnemonic.branch.vortel
        bal f1
;       ^^^ keyword.control.mnemonic.branch.vortel
        tlbwi
;       ^^^^^ keyword.other.mnemonic.vortel
        teq t0, t1, 7
;       ^^^ keyword.other.mnemonic.vortel

; %hi and %lo where a term starts; after a term % is the remainder.
        lwc1 f2, %lo(x)(t0)
;                ^^^ support.function.hi-lo.vortel
;                       ^^ variable.language.register.vortel
        lui t0, %HI(x)
;               ^^^ support.function.hi-lo.vortel
        lw t0, 8%hi(sp)
;               ^ keyword.operator.arithmetic.vortel
;               ^^^ - support.function.hi-lo.vortel

; Float literals in the values of float, double and li.s.
        float 1.5, -2.5E-1, 3, 2.
;       ^^^^^ support.function.directive.data.vortel
;             ^^^ constant.numeric.float.vortel
;                  ^ keyword.operator.arithmetic.vortel
;                   ^^^^^^ constant.numeric.float.vortel
;                           ^ constant.numeric.decimal.vortel
;                              ^^ constant.numeric.float.vortel
        double 1e3, 1.5e
;       ^^^^^^ support.function.directive.data.vortel
;              ^^^ constant.numeric.float.vortel
;                   ^^^^ - constant.numeric.float.vortel
        dw 1.5
;          ^^^ - constant.numeric.float.vortel
        li.s f2, 0.5
;       ^^^^ keyword.other.mnemonic.pseudo.vortel
;            ^^ variable.language.register.fpu.vortel
;                ^^^ constant.numeric.float.vortel
        align 8
;       ^^^^^ support.function.directive.data.vortel
#define ZERO_F mov.s f0, f31
;              ^^^^^ keyword.other.mnemonic.vortel
;                    ^^ variable.language.register.fpu.vortel

; The RSP: its words; vector registers, with their elements, only in the operands of
; its vector words; v0 and v1 stay general registers in a base and before mfc2's comma.
        rsp
;       ^^^ support.function.directive.control.vortel
        vmulf v1, v2, v3[1q]
;       ^^^^^ keyword.other.mnemonic.vortel
;             ^^ variable.language.register.vector.vortel
;                     ^^ variable.language.register.vector.vortel
;                       ^^^^ constant.other.element.vortel
        VADD v0, V31[7W]
;       ^^^^ keyword.other.mnemonic.vortel
;            ^^ variable.language.register.vector.vortel
;                ^^^ variable.language.register.vector.vortel
;                   ^^^^ constant.other.element.vortel
        lqv v1[0], 16(v0)
;       ^^^ keyword.other.mnemonic.vortel
;           ^^ variable.language.register.vector.vortel
;             ^^^ constant.other.element.vortel
;                     ^^ variable.language.register.vortel - variable.language.register.vector.vortel
        mfc2 v0, v1[14]
;       ^^^^ keyword.other.mnemonic.vortel
;            ^^ variable.language.register.vortel - variable.language.register.vector.vortel
;                ^^ variable.language.register.vector.vortel
;                  ^^^^ constant.other.element.vortel
        mtc2 t0, v1
;                ^^ variable.language.register.vector.vortel
        vadd v1, v32, v3[16], v09
;                ^^^ - variable.language.register.vector.vortel
;                     ^^^^^^ - variable.language.register.vector.vortel constant.other.element.vortel
;                             ^^^ variable.language.register.vector.vortel
        addiu v0, v1, 1
;             ^^ variable.language.register.vortel - variable.language.register.vector.vortel
v5:     dw v5
;          ^^ - variable.language.register.vector.vortel
        cfc2 t0, vcc
;       ^^^^ keyword.other.mnemonic.vortel
;                ^^^ variable.language.register.vector-control.vortel
        dw vcc, v1[0]
;          ^^^ - variable.language.register.vector-control.vortel
;               ^^ - variable.language.register.vector.vortel
        mtc0 t0, SP_STATUS
;       ^^^^ keyword.other.mnemonic.vortel
;                ^^^^^^^^^ variable.language.register.rsp-cop0.vortel
        mfc0 t0, dpc_clock, status
;                ^^^^^^^^^ variable.language.register.rsp-cop0.vortel
;                           ^^^^^^ variable.language.register.cop0.vortel
        lw t0, sp_status
;              ^^^^^^^^^ - variable.language.register.rsp-cop0.vortel
        vnop
;       ^^^^ keyword.other.mnemonic.vortel
        cpu
;       ^^^ support.function.directive.control.vortel
#define VZERO vxor v0, v0, v0[0]
;             ^^^^ keyword.other.mnemonic.vortel
;                  ^^ variable.language.register.vortel
;                          ^^ variable.language.register.vector.vortel
;                            ^^^ constant.other.element.vortel

; A sample for the syntax test: each line shows one rule.
loop:   addiu t0, t0, 1         ; count TODO
third nop
nop
	nop
wait	for vblank
next:nop
        nop,
        lbu t0, 4(sp)
        ADDIU T0, ZERO, $FF
        bne t0, t1, loop
        la t0, table
        dw nop
        org $80000400
        incbin "data.bin"
size    equ 16
ptr     equr t0
        dw 255, $ff, 0xFF, %1111, #377, 010, 0X10, $t0, 12z
        dw 100%11, (%11), -#7, ~$f
        mfc0 k0, Status
        dw pc+8, my_t0, t0x, r31
        db "a;b", 'say "hi"'    ; strings
#include "inc/video regs.inc"   ; registers
#IMACROS lib.inc
#ifdef DEBUG
#define SUM(a,b) a+b
#define PUSH(reg) \
        addiu sp, sp, -4 \ rest ignored
        sw reg, 0(sp)
after:  PUSH(ra)
#define CALL(r) jalr r, ra\
        nop
#define SAY db "Hi;\
        ", 0
#define ONE 1 ; a \ in a comment continues nothing
one:    dw ONE
; The extension: FPU words, their registers, %hi and %lo, float data.
        add.s f1, f2, f3
        c.ngle.d f4, F30
        round.w.s f0, f2
        add.sx f1, f2
        add .s
f1:     dw f1
        lw t0, f1
        ctc1 t0, fcsr
        cfc1 t1, f1
        bc1t f1
        lwc1 f2, %lo(x)(t0)
        lw t0, 8%hi(sp)
        float 1.5, -2.5E-1, 3
        dw 1.5
        li.s f2, 1e3
        b f1
        tlbwi
        align 8
#define ZERO_F mov.s f0, f31
; The RSP: vector registers and their elements in the operands of its words.
        rsp
        vmulf v1, v2, v3[1q]
        lqv v4[0], 16(v0)
        mfc2 v0, v1[14]
        vadd v1, v32
        addiu v0, v1, 1
v5:     dw v5, vcc
        cfc2 t0, vcc
        mtc0 t0, SP_STATUS
        vnop
        cpu
#define VZERO vxor v0, v0, v0[0]

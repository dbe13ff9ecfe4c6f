; sum.asm: adds up 1 to 100, leaves the sum at $80200000 and goes on to its
; main loop, which waits for every frame as a game's does.
VI_BASE equ     $A4400000
MI_INTR equ     $A4300008
        org     $80000400
start:  li      t0, 100
        li      t1, 0
add:    addu    t1, t0
        addiu   t0, -1
        bnez    t0, add
        nop
        la      t2, $80200000
        sw      t1, 0(t2)               ; 5050, or $000013BA
        la      t0, VI_BASE
        li      t1, 525
        sw      t1, $18(t0)             ; VI_V_SYNC: 525 half-lines, 60 frames a second
        li      t1, 2
        sw      t1, $0C(t0)             ; VI_V_INTR: a vertical interrupt at line 2
        la      t2, MI_INTR
main:   lw      t1, 0(t2)               ; wait for the vertical interrupt
        andi    t1, 8
        beqz    t1, main
        nop
        sw      zero, $10(t0)           ; VI_V_CURRENT: acknowledge it
        j       main                    ; (a game would draw its next frame here)
        nop

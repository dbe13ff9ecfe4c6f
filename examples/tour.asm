; tour: a walk through the language. It computes a few things and leaves them
; as words at OUTBOX, where the emulator test reads them; then it stops.
;
;       cd examples && ../build/bin/vortel tour -r
;
; On show: an included file of constants, macros with parameters (one over
; several lines), equ, equne and equr, org and obj, incbin of a data file, a
; table of data, forward branches and jumps, and expressions, which are read
; strictly from left to right.

#include "n64.inc"

; Macros are plain text: a parameter's name is replaced wherever it occurs in
; the body, so parameters get names that nothing else in the body contains.
#define KEEP(SLOT, REG) sw REG, (SLOT)*4(results)
; A backslash carries the body on to the next line.
#define COPY_BYTES(FROM, TO, LENGTH) la a0, FROM\
        la a1, TO\
        la a2, LENGTH\
        jal copy_bytes\
        nop
#define CALL_FAR(ROUTINE) la t9, ROUTINE\
        jalr t9, ra\
        nop

OUTBOX          equ     RDRAM_UNCACHED+$300000
FAR_ADDRESS     equne   RDRAM_UNCACHED+$380000  ; equne: kept out of the label file of -h
FIB_COUNT       equ     16
DISPATCH_ARG    equ     7

; Where each result goes, in words from OUTBOX.
R_STARS_SUM     equ     0
R_STARS_LEN     equ     1
R_FACTORIAL     equ     2
R_DISPATCH      equ     3               ; one word per handler
R_EXPR          equ     6               ; four words
R_FIB           equ     10              ; FIB_COUNT words
R_DONE          equ     R_FIB+FIB_COUNT

; Register names of our own.
results         equr    s0
handler         equr    s1
fib_a           equr    t2
fib_b           equr    t3

        org     PROGRAM_START
start:
        la      sp, STACK_TOP
        la      results, OUTBOX
        j       main                    ; a forward jump, over the table
        nop

; A table of data: the addresses of three routines further down.
handlers:
        dw      add_one, double_it, complement
handlers_end:
HANDLER_COUNT   equ     handlers_end-handlers/4         ; (end - start) / 4

main:
; Sum the bytes that incbin took from stars.dat.
        la      a0, stars
        la      a1, stars_end
        li      t1, 0
sum_next:
        beq     a0, a1, sum_done        ; a forward branch
        nop
        lbu     t0, 0(a0)
        addu    t1, t0
        j       sum_next
        addiu   a0, 1                   ; the delay slot runs before the jump lands
sum_done:
        KEEP(R_STARS_SUM, t1)
        la      t0, STARS_BYTES
        KEEP(R_STARS_LEN, t0)

; Copy the code assembled for FAR_ADDRESS there, and run it.
        COPY_BYTES(far_code, FAR_ADDRESS, far_code_end-far_code)
        CALL_FAR(factorial)
        KEEP(R_FACTORIAL, v0)

; Call every routine of the table with the same argument.
        li      handler, 0
dispatch_next:
        sll     t0, handler, 2
        la      t1, handlers
        addu    t0, t1
        lw      t9, 0(t0)
        jalr    t9, ra
        li      a0, DISPATCH_ARG
        sll     t0, handler, 2
        addu    t0, results
        sw      v0, R_DISPATCH*4(t0)
        addiu   handler, 1
        li      t0, HANDLER_COUNT
        bne     handler, t0, dispatch_next
        nop

; Expressions, worked out by the assembler.
        la      t0, 2+3*4               ; 20: no precedence (lint: allow precedence, shown on purpose)
        KEEP(R_EXPR, t0)
        la      t0, %1010<4!$FF         ; $A0 xor $FF: binary, shift and exclusive or
        KEEP(R_EXPR+1, t0)
        la      t0, #777+0x1            ; octal and C-style hexadecimal: 512
        KEEP(R_EXPR+2, t0)
        la      t0, 10^6@2              ; the square root of ten to the sixth: 1000
        KEEP(R_EXPR+3, t0)

; The first FIB_COUNT Fibonacci numbers.
        li      fib_a, 0
        li      fib_b, 1
        la      t4, OUTBOX+(R_FIB*4)
        li      t5, FIB_COUNT
fib_next:
        sw      fib_a, 0(t4)
        addu    t6, fib_a, fib_b
        move    fib_a, fib_b
        move    fib_b, t6
        addiu   t5, -1
        bnez    t5, fib_next
        addiu   t4, 4

        la      t0, $444F4E45           ; "DONE"
        KEEP(R_DONE, t0)
finished:
        beq     zero, zero, finished
        nop

; a0 = from, a1 = to, a2 = byte count
copy_bytes:
        beqz    a2, copy_done
        nop
copy_next:
        lbu     t0, 0(a0)
        addiu   a0, 1
        sb      t0, 0(a1)
        addiu   a2, -1
        bnez    a2, copy_next
        addiu   a1, 1
copy_done:
        jr      ra
        nop

; The handlers: v0 from a0.
add_one:
        jr      ra
        addiu   v0, a0, 1
double_it:
        jr      ra
        sll     v0, a0, 1
complement:
        jr      ra
        nor     v0, a0, zero

; Assembled for FAR_ADDRESS but kept here in the image: its labels and its
; absolute jump are right only once the bytes have been copied there.
far_code:
        obj     FAR_ADDRESS
; v0 = 10!
factorial:
        li      v0, 1
        j       fact_test
        li      t0, 10
fact_step:
        multu   v0, t0
        mflo    v0
        addiu   t0, -1
fact_test:
        bnez    t0, fact_step
        nop
        jr      ra
        nop
        objend
far_code_end:

stars:
        incbin  "stars.dat"
stars_end:
STARS_BYTES     equ     stars_end-stars

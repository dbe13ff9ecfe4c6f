; star: a sixteen-pointed star in a disc, every point of it worked out with the
; floating-point unit, and the perimeter of the sixteen-sided figure through its
; points as an estimate of pi, shown under it.
;
;       cd examples && ../build/bin/vortel star -r
;
; The turn by a sixteenth of a circle comes from a right angle halved twice
; (sqrt.s, mul.s, div.s); turning the top point by it again and again gives the
; sixteen points (mul.s, add.s, sub.s), which cvt.w.s rounds to pixels. The
; disc's columns reach sqrt.s(R*R - dx*dx) up and down from the centre. The
; program leaves its results at OUTBOX, where the emulator test checks them.

#include "n64.inc"

SCREEN_WIDTH    equ     320
SCREEN_HEIGHT   equ     240
ROW_BYTES       equ     SCREEN_WIDTH*2
; Clear of the megabyte the boot code loads the program into.
FRAMEBUFFER     equ     RDRAM_UNCACHED+$200000
OUTBOX          equ     RDRAM_UNCACHED+$300000
CENTRE_X        equ     160
CENTRE_Y        equ     108
RADIUS          equ     96
POINTS          equ     16              ; a power of two: "and" wraps an index round
STAR_SKIP       equ     7               ; a line joins point i to point i+7: one closed path
TEXT_X          equ     48
TEXT_Y          equ     216

; Status: coprocessor 1 usable, and FR = 1: 32 floating-point registers of 64
; bits, so a double is one whole register, any of them, not an even-odd pair.
STATUS_CU1      equ     $20000000
STATUS_FR       equ     $04000000

; The results, in bytes from OUTBOX.
R_STEP          equ     0                       ; cos and sin of the step: 2 singles
R_POINTS        equ     8                       ; x, y from the centre: POINTS pairs of singles
R_PIXELS        equ     R_POINTS+(POINTS*8)     ; x, y on the screen: POINTS pairs of words
R_PERIMETER     equ     R_PIXELS+(POINTS*8)     ; a double, 8-byte aligned for sdc1
R_PI            equ     R_PERIMETER+8           ; a double: the perimeter over the diameter
R_PI_DIGITS     equ     R_PI+8                  ; a word: that times 10000, rounded

COLOUR_SKY      equ     RGB(1,2,7)
COLOUR_DISC     equ     RGB(3,6,16)
COLOUR_RIM      equ     RGB(10,24,31)
COLOUR_STAR     equ     RGB(31,26,4)
COLOUR_TEXT     equ     RGB(31,31,31)

results         equr    s0

        org     PROGRAM_START
start:
        la      sp, STACK_TOP
        mfc0    t0, status
        la      t1, STATUS_CU1|STATUS_FR
        or      t0, t1
        mtc0    t0, status
        nop                             ; Status takes effect a few cycles after mtc0
        nop
        ctc1    zero, fcsr              ; round to nearest, no exceptions enabled, no flags
        la      results, OUTBOX
        jal     setup_video
        nop
        jal     clear_screen
        nop
        jal     find_step
        nop
        jal     find_points
        nop
        jal     draw_disc
        nop
        jal     draw_star
        nop
        jal     measure_perimeter
        nop
        jal     show_pi
        nop
done:
        j       done                    ; all drawn: the picture stays
        nop

; Writes the video interface's registers from the table vi_settings.
setup_video:
        la      t0, vi_settings
        la      t1, vi_settings_end
        la      t2, VI_BASE
vi_next:
        lw      t3, 0(t0)               ; register offset
        lw      t4, 4(t0)               ; value
        addu    t3, t2
        sw      t4, 0(t3)
        addiu   t0, 8
        bne     t0, t1, vi_next
        nop
        jr      ra
        nop

; Two pixels a store.
clear_screen:
        la      t0, FRAMEBUFFER
        la      t1, FRAMEBUFFER+(SCREEN_HEIGHT*ROW_BYTES)
        la      t2, (COLOUR_SKY<16)|COLOUR_SKY
clear_next:
        addiu   t0, 4
        bne     t0, t1, clear_next
        sw      t2, -4(t0)
        jr      ra
        nop

; The step, a sixteenth of a turn: from a right angle (cos 0, sin 1), halved
; twice by cos(a/2) = sqrt((1 + cos a)/2) and sin(a/2) = sin a/(2 cos(a/2)).
find_step:
        mtc1    zero, f0                ; cos: the word 0 is 0.0
        li.s    f1, 1.0                 ; sin
        li.s    f2, 1.0
        li.s    f3, 0.5
        li      t0, 2                   ; halvings
halve:
        add.s   f4, f0, f2
        mul.s   f4, f3
        sqrt.s  f0, f4
        add.s   f5, f0, f0
        addiu   t0, -1
        bnez    t0, halve
        div.s   f1, f5
        swc1    f0, R_STEP(results)
        jr      ra
        swc1    f1, R_STEP+4(results)

; The points: the top one, then each one the one before turned by the step,
; x' = x cos - y sin and y' = x sin + y cos (y grows downwards: clockwise).
; cvt.w.s puts each on the nearest pixel, halves to even.
find_points:
        lwc1    f0, R_STEP(results)     ; cos
        lwc1    f1, R_STEP+4(results)   ; sin
        mtc1    zero, f2                ; x
        li      t0, -RADIUS
        mtc1    t0, f3
        cvt.s.w f3, f3                  ; y
        li      t0, CENTRE_X
        mtc1    t0, f10
        cvt.s.w f10, f10
        li      t0, CENTRE_Y
        mtc1    t0, f11
        cvt.s.w f11, f11
        addiu   t1, results, R_POINTS
        addiu   t2, results, R_PIXELS
        li      t3, POINTS
point_next:
        swc1    f2, 0(t1)
        swc1    f3, 4(t1)
        add.s   f4, f2, f10
        cvt.w.s f4, f4
        swc1    f4, 0(t2)               ; the integer, stored as the word it is
        add.s   f5, f3, f11
        cvt.w.s f5, f5
        swc1    f5, 4(t2)
        mul.s   f6, f2, f0
        mul.s   f7, f3, f1
        mul.s   f8, f2, f1
        mul.s   f9, f3, f0
        sub.s   f2, f6, f7
        add.s   f3, f8, f9
        addiu   t1, 8
        addiu   t3, -1
        bnez    t3, point_next
        addiu   t2, 8
        jr      ra
        nop

; The disc: every column dx from the centre reaches h = sqrt(R*R - dx*dx)
; rows up and down. Its rim, drawn once the disc is whole, follows the columns
; and, turned a quarter, the rows, so the steep parts show too.
draw_disc:
        addiu   sp, -4
        sw      ra, 0(sp)
        li      s1, -RADIUS             ; dx
disc_column:
        jal     column_height
        move    a0, s1
        addiu   a0, s1, CENTRE_X
        li      t0, CENTRE_Y
        subu    s3, t0, v1              ; from the top of the column
        addiu   s4, v1, CENTRE_Y        ; to its bottom
disc_row:
        move    a1, s3
        jal     plot
        li      v0, COLOUR_DISC
        bne     s3, s4, disc_row
        addiu   s3, 1
        addiu   s1, 1
        li      t0, RADIUS+1
        bne     s1, t0, disc_column
        nop
        li      s1, -RADIUS
rim_column:
        jal     column_height
        move    a0, s1
        li      v0, COLOUR_RIM
        addiu   a0, s1, CENTRE_X
        jal     plot
        addiu   a1, v1, CENTRE_Y
        li      t0, CENTRE_Y
        jal     plot
        subu    a1, t0, v1
        addiu   a0, v1, CENTRE_X
        jal     plot
        addiu   a1, s1, CENTRE_Y
        li      t0, CENTRE_X
        jal     plot
        subu    a0, t0, v1
        addiu   s1, 1
        li      t0, RADIUS+1
        bne     s1, t0, rim_column
        nop
        lw      ra, 0(sp)
        jr      ra
        addiu   sp, 4

; v1 = the half-height of column a0 of the disc, cut to whole pixels.
column_height:
        mult    a0, a0
        mflo    t0
        li      t1, RADIUS*RADIUS
        subu    t0, t1, t0
        mtc1    t0, f0
        cvt.s.w f0, f0
        sqrt.s  f0, f0
        trunc.w.s f0, f0
        jr      ra
        mfc1    v1, f0

; The star: a line from every point to the point STAR_SKIP further on.
draw_star:
        addiu   sp, -4
        sw      ra, 0(sp)
        li      s1, 0                   ; from this point
star_next:
        sll     t0, s1, 3
        addu    t0, results
        lw      a0, R_PIXELS(t0)
        lw      a1, R_PIXELS+4(t0)
        addiu   t0, s1, STAR_SKIP
        andi    t0, POINTS-1
        sll     t0, 3
        addu    t0, results
        lw      a2, R_PIXELS(t0)
        lw      a3, R_PIXELS+4(t0)
        jal     draw_line
        li      v0, COLOUR_STAR
        addiu   s1, 1
        li      t0, POINTS
        bne     s1, t0, star_next
        nop
        lw      ra, 0(sp)
        jr      ra
        addiu   sp, 4

; a0, a1 = from, a2, a3 = to (not the same pixel), v0 = colour. As many steps
; as the longer distance, x and y each moving by their share of it per step.
draw_line:
        addiu   sp, -4
        sw      ra, 0(sp)
        subu    t0, a2, a0
        mtc1    t0, f0
        cvt.s.w f0, f0                  ; dx
        subu    t0, a3, a1
        mtc1    t0, f1
        cvt.s.w f1, f1                  ; dy
        abs.s   f2, f0
        abs.s   f3, f1
        c.lt.s  f2, f3
        bc1t    line_steps              ; steeper than 45 degrees: |dy| steps
        nop
        mov.s   f3, f2                  ; otherwise |dx|
line_steps:
        div.s   f4, f0, f3
        div.s   f5, f1, f3
        cvt.w.s f6, f3
        mfc1    s3, f6
        mtc1    a0, f6
        cvt.s.w f6, f6                  ; x
        mtc1    a1, f7
        cvt.s.w f7, f7                  ; y
line_next:
        cvt.w.s f8, f6
        mfc1    a0, f8
        cvt.w.s f8, f7
        jal     plot
        mfc1    a1, f8
        add.s   f6, f4
        add.s   f7, f5
        bnez    s3, line_next           ; steps + 1 pixels, both ends drawn
        addiu   s3, -1
        lw      ra, 0(sp)
        jr      ra
        addiu   sp, 4

; a0 = x, a1 = y, v0 = colour
plot:
        li      t0, ROW_BYTES
        mult    a1, t0
        mflo    t0
        sll     t1, a0, 1
        addu    t0, t1
        la      t1, FRAMEBUFFER
        addu    t0, t1
        jr      ra
        sh      v0, 0(t0)

; The perimeter of the sixteen-sided figure through the points, its sides
; summed as doubles, over the diameter: 16 sin(pi/16) = 3.1214..., a little
; short of pi, as the sides cut the circle's corners.
measure_perimeter:
        mtc1    zero, f20
        cvt.d.w f20, f20                ; the sum
        li      t3, 0                   ; side
side_next:
        sll     t0, t3, 3
        addu    t0, results
        lwc1    f0, R_POINTS(t0)
        lwc1    f1, R_POINTS+4(t0)
        addiu   t0, t3, 1
        andi    t0, POINTS-1            ; the last side ends at the first point
        sll     t0, 3
        addu    t0, results
        lwc1    f2, R_POINTS(t0)
        lwc1    f3, R_POINTS+4(t0)
        sub.s   f2, f0
        sub.s   f3, f1
        mul.s   f2, f2
        mul.s   f3, f3
        add.s   f2, f3
        sqrt.s  f2, f2
        cvt.d.s f2, f2
        add.d   f20, f2
        addiu   t3, 1
        li      t0, POINTS
        bne     t3, t0, side_next
        nop
        sdc1    f20, R_PERIMETER(results)
        li      t0, RADIUS*2
        mtc1    t0, f22
        cvt.d.w f22, f22
        div.d   f24, f20, f22
        jr      ra
        sdc1    f24, R_PI(results)

; The estimate to four decimals, written into pi_text and drawn under the star.
show_pi:
        addiu   sp, -4
        sw      ra, 0(sp)
        ldc1    f24, R_PI(results)
        li      t0, 10000
        mtc1    t0, f26
        cvt.d.w f26, f26
        mul.d   f26, f24, f26
        cvt.w.d f26, f26
        mfc1    t0, f26
        sw      t0, R_PI_DIGITS(results)
        la      t1, pi_decimals_end
        li      t2, 10
        li      t3, pi_decimals_end-pi_decimals
pi_digit:
        divu    t0, t2
        mfhi    t4
        mflo    t0
        addiu   t4, $30                 ; "0"
        addiu   t1, -1
        sb      t4, 0(t1)
        addiu   t3, -1
        bnez    t3, pi_digit
        nop
        addiu   t0, $30                 ; what is left is the units
        la      t1, pi_units
        sb      t0, 0(t1)
        li      a0, TEXT_X
        li      a1, TEXT_Y
        la      a2, pi_text
        jal     draw_text
        li      v0, COLOUR_TEXT
        lw      ra, 0(sp)
        jr      ra
        addiu   sp, 4

; a0 = x, a1 = y, a2 = zero-terminated text, v0 = colour. Every pixel of the
; font becomes a block of 2x2, so a character is 16 pixels wide.
draw_text:
        li      t0, ROW_BYTES
        mult    a1, t0
        mflo    t0
        sll     t1, a0, 1
        addu    t0, t1
        la      t1, FRAMEBUFFER
        addu    t0, t1                  ; top left of the next character
text_char:
        lbu     t1, 0(a2)
        beqz    t1, text_done
        addiu   a2, 1
        addiu   t1, -FONT_FIRST
        sll     t1, 3
        la      t2, font
        addu    t1, t2                  ; the character's eight rows
        move    t2, t0                  ; left end of the row being drawn
        li      t3, 8                   ; rows left
text_row:
        lbu     t4, 0(t1)
        move    t5, t2
        li      t6, 8                   ; columns left
text_pixel:
        andi    t7, t4, $80
        beqz    t7, text_skip
        nop
        sh      v0, 0(t5)
        sh      v0, 2(t5)
        sh      v0, ROW_BYTES(t5)
        sh      v0, ROW_BYTES+2(t5)
text_skip:
        sll     t4, 1
        addiu   t6, -1
        bnez    t6, text_pixel
        addiu   t5, 4
        addiu   t1, 1
        addiu   t3, -1
        bnez    t3, text_row
        addiu   t2, ROW_BYTES*2
        j       text_char
        addiu   t0, 32
text_done:
        jr      ra
        nop

; Register offset and value pairs for a 320x240 NTSC screen.
vi_settings:
        dw      VI_CONTROL, VI_16BIT_PIXELS
        dw      VI_ORIGIN, FRAMEBUFFER&$1FFFFFFF     ; physical address
        dw      VI_WIDTH, SCREEN_WIDTH
        dw      VI_V_INTR, 2
        dw      VI_V_CURRENT, 0
        dw      VI_BURST, $03E52239
        dw      VI_V_SYNC, 525
        dw      VI_H_SYNC, 3093
        dw      VI_LEAP, $0C150C15
        dw      VI_H_START, $006C02EC
        dw      VI_V_START, $00230203   ; half-lines 35 to 515: 240 lines
        dw      VI_V_BURST, $000E0204
        dw      VI_X_SCALE, SCREEN_WIDTH*1024/640
        dw      VI_Y_SCALE, SCREEN_HEIGHT*1024/240
vi_settings_end:

pi_text:
        db      "PI NEAR "
pi_units:
        db      "0."
pi_decimals:
        db      "0000"
pi_decimals_end:
        db      0

#include "font.inc"

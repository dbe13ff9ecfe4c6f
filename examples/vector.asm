; vector: the CPU hands the RSP a small job for its vector unit and shows what
; came back. The microcode works on eight 16-bit lanes at once: a multiply-
; accumulate over three products of whole numbers, one of them with a lane of D
; broadcast to all eight, a product of fractions rounded and a second one added,
; and reciprocals; then it copies its results back to RDRAM.
;
;       cd examples && ../build/bin/vortel vector -r
;
; The CPU copies the microcode into IMEM and its data into DMEM by DMA, starts
; the RSP and waits for it to halt, then writes the results on the screen in
; hex. They stay at OUTBOX, where the emulator test checks them, followed by a
; word that says whether the RSP halted (1) or the CPU gave up waiting (0).

#include "n64.inc"

SCREEN_WIDTH    equ     320
SCREEN_HEIGHT   equ     240
ROW_BYTES       equ     SCREEN_WIDTH*2
; Clear of the megabyte the boot code loads the program into.
FRAMEBUFFER     equ     RDRAM_UNCACHED+$200000
OUTBOX          equ     RDRAM_UNCACHED+$300000
; The core reads this DMEM word as a task type when the RSP starts: 0 is none.
DMEM_TASK_TYPE  equ     $FC0
; Far more looks at SP_STATUS than the microcode takes to run.
RSP_PATIENCE    equ     1000000

COLOUR_SKY      equ     RGB(2,4,8)
COLOUR_TITLE    equ     RGB(31,26,4)
COLOUR_LABEL    equ     RGB(10,24,31)
COLOUR_VALUE    equ     RGB(31,31,31)

results         equr    s0
sp_regs         equr    s1

        org     PROGRAM_START
start:
        la      sp, STACK_TOP
        la      sp_regs, SP_BASE
        la      results, OUTBOX
        la      a0, $1000               ; IMEM
        la      a1, microcode&$1FFFFFFF
        jal     sp_copy_in
        li      a2, MICROCODE_BYTES-1
        li      a0, 0                   ; DMEM
        la      a1, dmem_image&$1FFFFFFF
        jal     sp_copy_in
        li      a2, DMEM_IMAGE_BYTES-1
        la      t0, SP_DMEM
        sw      zero, DMEM_TASK_TYPE(t0)
        la      t0, SP_PC
        sw      zero, 0(t0)
        ; Without the interrupt on break, this core never shows the RSP halted again.
        li      t0, SP_CLEAR_HALT|SP_CLEAR_BROKE|SP_INTR_ON_BREAK
        sw      t0, SP_STATUS(sp_regs)
        la      t1, RSP_PATIENCE
rsp_running:
        lw      t0, SP_STATUS(sp_regs)
        andi    t0, SP_HALTED
        bnez    t0, rsp_halted
        addiu   t1, -1
        bnez    t1, rsp_running
        nop
rsp_halted:
        sw      t0, RESULT_BYTES(results)
        jal     setup_video
        nop
        jal     clear_screen
        nop
        jal     show_results
        nop
done:
        j       done                    ; all shown: the picture stays
        nop

; a0 = DMEM or IMEM address, a1 = RDRAM address, a2 = bytes less one: copies
; from RDRAM into the RSP's memory, once no other copy is running.
sp_copy_in:
        lw      t0, SP_STATUS(sp_regs)
        andi    t0, SP_DMA_BUSY
        bnez    t0, sp_copy_in
        nop
        sw      a0, SP_MEM_ADDR(sp_regs)
        sw      a1, SP_DRAM_ADDR(sp_regs)
        sw      a2, SP_RD_LEN(sp_regs)
sp_copying:
        lw      t0, SP_STATUS(sp_regs)
        andi    t0, SP_DMA_BUSY
        bnez    t0, sp_copying
        nop
        jr      ra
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

; Each line of the table screen_lines: a title, or four of the halfwords at
; OUTBOX, or two of its words, as hex.
show_results:
        addiu   sp, -8
        sw      ra, 0(sp)
        sw      s2, 4(sp)
        la      s2, screen_lines
show_line:
        lw      t0, 0(s2)               ; kind: 0 ends the table
        beqz    t0, show_done
        lw      a0, 4(s2)               ; x
        lw      a1, 8(s2)               ; y
        lw      a2, 12(s2)              ; text, or the first value's offset in OUTBOX
        li      t1, LINE_STOPPED
        bne     t0, t1, show_kind
        lw      v0, 16(s2)              ; colour
        lw      t1, RESULT_BYTES(results)
        beqz    t1, show_kind           ; not halted: shown as a title
        li      t0, LINE_TITLE
        j       show_line
        addiu   s2, LINE_BYTES
show_kind:
        li      t1, LINE_TITLE
        bne     t0, t1, show_values
        nop
        jal     draw_text
        nop
        j       show_line
        addiu   s2, LINE_BYTES
show_values:
        addu    t2, results, a2
        la      t3, hex_text
        li      t4, LINE_HALVES
        bne     t0, t4, show_words
        nop
        li      t5, 4                   ; values on the line
half_next:
        lhu     a3, 0(t2)
        jal     hex_digits
        li      t6, 4
        addiu   t2, 2
        addiu   t5, -1
        bnez    t5, half_next
        addiu   t3, 1                   ; past the space after the value
        j       show_text
        nop
show_words:
        li      t5, 2
word_next:
        lw      a3, 0(t2)
        jal     hex_digits
        li      t6, 8
        addiu   t2, 4
        addiu   t5, -1
        bnez    t5, word_next
        addiu   t3, 1
show_text:
        sb      zero, -1(t3)            ; the last space ends the text
        la      a2, hex_text
        jal     draw_text
        nop
        j       show_line
        addiu   s2, LINE_BYTES
show_done:
        lw      ra, 0(sp)
        lw      s2, 4(sp)
        jr      ra
        addiu   sp, 8

; a3 = value, t6 = digits: writes its last t6 hex digits at t3, followed by a
; space, and leaves t3 at the space.
hex_digits:
        addu    t3, t6
        li      t7, 32                  ; a space
        sb      t7, 0(t3)
        move    t8, t3
hex_next:
        andi    t7, a3, $F
        la      t9, hex_chars
        addu    t7, t9
        lbu     t7, 0(t7)
        addiu   t8, -1
        sb      t7, 0(t8)
        addiu   t6, -1
        bnez    t6, hex_next
        srl     a3, 4
        jr      ra
        nop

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

; The screen: kind, x, y, text or offset in OUTBOX, colour.
LINE_TITLE      equ     1
LINE_HALVES     equ     2
LINE_WORDS      equ     3
LINE_STOPPED    equ     4                       ; a title, shown when the RSP did not halt
LINE_BYTES      equ     20
screen_lines:
        dw      LINE_TITLE, 40, 8, title_text, COLOUR_TITLE
        dw      LINE_TITLE, 8, 36, mac_text, COLOUR_LABEL
        dw      LINE_HALVES, 8, 56, r_mac-results_start, COLOUR_VALUE
        dw      LINE_HALVES, 8, 76, r_mac-results_start+8, COLOUR_VALUE
        dw      LINE_TITLE, 8, 104, fraction_text, COLOUR_LABEL
        dw      LINE_HALVES, 8, 124, r_fraction-results_start, COLOUR_VALUE
        dw      LINE_HALVES, 8, 144, r_fraction-results_start+8, COLOUR_VALUE
        dw      LINE_TITLE, 8, 172, reciprocal_text, COLOUR_LABEL
        dw      LINE_WORDS, 8, 192, r_reciprocal-results_start, COLOUR_VALUE
        dw      LINE_STOPPED, 8, 216, stopped_text, COLOUR_TITLE
        dw      0
; The font has letters, digits and a few marks.
title_text:
        db      "RSP VECTOR UNIT", 0
mac_text:
        db      "MULTIPLY-ADD", 0
fraction_text:
        db      "FRACTIONS", 0
reciprocal_text:
        db      "RECIPROCALS", 0
stopped_text:
        db      "RSP NOT HALTED", 0
hex_chars:
        db      "0123456789ABCDEF"
hex_text:
        dcb     20, 0

#include "font.inc"

; The microcode. Under obj 0 its labels are its IMEM addresses; DMA goes by
; 8 bytes, so it starts and ends on a multiple of 8. (The emulator's RSP treats
; loops at IMEM $138 to $14C and $FCC to $FD4 specially: the one loop here,
; dma_running, lies well before them.)
        align   8
microcode:
        rsp
        obj     0
        lqv     v1, vec_a(zero)
        lqv     v2, vec_b(zero)
        lqv     v3, vec_c(zero)
        lqv     v4, vec_d(zero)
        lqv     v5, vec_f(zero)
        lqv     v9, vec_g(zero)
        lqv     v10, vec_r(zero)
        ; Whole numbers: each product goes into the upper 32 bits of the
        ; accumulator, and each lane's sum comes out clamped to 16 bits.
        vmudh   v6, v1, v2
        vmadh   v6, v3, v4[2]           ; lane 2 of D in every lane
        vmadh   v6, v1, v4[1q]          ; lanes 1, 1, 3, 3, 5, 5, 7, 7 of D
        sqv     v6, r_mac(zero)
        ; Fractions (1.15): doubled products, the first one rounded.
        vmulf   v8, v5, v9[0h]          ; lanes 0, 0, 0, 0, 4, 4, 4, 4 of G
        vmacf   v8, v5, v9
        sqv     v8, r_fraction(zero)
        ; Reciprocals: vrcp writes the lower half of the result to a lane and
        ; vrcph the upper half to another; mfc2 reads each to a general register.
        vrcp    v7[0], v10[2]
        vrcph   v7[1], v10[2]
        vrcp    v7[2], v10[5]
        vrcph   v7[3], v10[5]
        mfc2    t0, v7[2]               ; lane 1, bytes 2 and 3: the upper half
        mfc2    t1, v7[0]
        sll     t0, t0, 16
        andi    t1, t1, $FFFF
        or      t0, t0, t1
        sw      t0, r_reciprocal(zero)
        mfc2    t0, v7[6]
        mfc2    t1, v7[4]
        sll     t0, t0, 16
        andi    t1, t1, $FFFF
        or      t0, t0, t1
        sw      t0, r_reciprocal+4(zero)
        ; The results back to RDRAM, to the address the CPU left in DMEM.
        li      t0, results_start
        mtc0    t0, sp_mem_addr
        lw      t0, out_address(zero)
        mtc0    t0, sp_dram_addr
        li      t0, RESULT_BYTES-1
        mtc0    t0, sp_wr_len
dma_running:
        mfc0    t0, sp_dma_busy
        bnez    t0, dma_running
        nop
        break
        nop
        objend
        cpu
        align   8
microcode_end:
MICROCODE_BYTES equ     microcode_end-microcode

; DMEM's contents, labelled with their DMEM addresses. A vector is eight
; lanes of 16 bits, lane 0 first.
dmem_image:
        obj     0
vec_a:  dh      3, -7, 200, 1000, -300, 32767, 12, 0
vec_b:  dh      5, 9, -150, 40, 300, 2, -6, 32767
vec_c:  dh      100, 2, -3, 7, 11, -13, 17, 19
vec_d:  dh      4, -2, 250, 6, 8, 10, 12, 14
; Fractions: $4000 is 0.5, $8000 is -1, $7FFF just under 1.
vec_f:  dh      $7FFF, $2000, $8000, $1234, $8000, $4000, $F000, $0001
vec_g:  dh      $4000, $C000, $6000, $0100, $8000, $7FFF, $0003, $FFFF
; Numbers to take the reciprocal of.
vec_r:  dh      1, 2, 3, 5, 7, 100, 1000, 30000
out_address:
        dw      OUTBOX&$1FFFFFFF
        align   16
; What the microcode writes and copies to OUTBOX.
results_start:
r_mac:  dcb     16, 0
r_fraction:
        dcb     16, 0
r_reciprocal:
        dcb     8, 0
results_end:
        objend
dmem_image_end:
DMEM_IMAGE_BYTES equ    dmem_image_end-dmem_image
RESULT_BYTES    equ     results_end-results_start

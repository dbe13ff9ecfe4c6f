; hello: sets up the video interface for a 320x240 screen of 16-bit pixels and
; draws a small landscape and a greeting into its framebuffer.
;
;       cd examples && ../build/bin/vortel hello -r
;
; turns it into hello.bin, a ROM image that boots on the emulator (and, with
; your own cartridge's boot header, on a console).

#include "n64.inc"

SCREEN_WIDTH    equ     320
SCREEN_HEIGHT   equ     240
ROW_BYTES       equ     SCREEN_WIDTH*2
; Clear of the megabyte the boot code loads the program into.
FRAMEBUFFER     equ     RDRAM_UNCACHED+$200000
HORIZON         equ     176             ; first row of the field
SUN_X           equ     256
SUN_Y           equ     44
SUN_RADIUS      equ     24

COLOUR_TEXT     equ     RGB(31,31,31)
COLOUR_SHADOW   equ     RGB(2,2,6)
COLOUR_BOX      equ     RGB(4,6,14)
COLOUR_SUN      equ     RGB(31,27,6)
COLOUR_FIELD    equ     RGB(6,20,6)
COLOUR_FIELD2   equ     RGB(4,15,4)

        org     PROGRAM_START
start:
        la      sp, STACK_TOP
        jal     setup_video
        nop
        jal     draw_sky
        nop
        jal     draw_field
        nop
        jal     draw_sun
        nop
        li      a0, 16
        li      a1, 84
        li      a2, 288
        li      a3, 80
        jal     fill_rect
        li      v0, COLOUR_BOX          ; in the delay slot: runs before fill_rect
        li      a0, 72
        li      a1, 100
        la      a2, greeting
        jal     draw_shadowed_text
        nop
        li      a0, 24
        li      a1, 132
        la      a2, signature
        jal     draw_shadowed_text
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

; The sky: blue, fading to a pale dawn towards the horizon.
draw_sky:
        la      t0, FRAMEBUFFER
        li      t1, 0                   ; row
sky_row:
        srl     t2, t1, 4               ; red rises slowly
        sll     t2, 11
        srl     t3, t1, 3               ; green faster
        sll     t3, 6
        or      t2, t3
        ori     t2, RGB(0,0,31)
        li      t3, SCREEN_WIDTH
sky_pixel:
        sh      t2, 0(t0)
        addiu   t3, -1
        bnez    t3, sky_pixel
        addiu   t0, 2
        addiu   t1, 1
        li      t3, HORIZON
        bne     t1, t3, sky_row
        nop
        jr      ra
        nop

; The field: a checkerboard of 16-pixel squares below the horizon.
draw_field:
        la      t0, FRAMEBUFFER+(HORIZON*ROW_BYTES)   ; no precedence: the brackets matter
        li      t1, HORIZON             ; row
field_row:
        li      t3, 0                   ; column
field_pixel:
        xor     t4, t3, t1
        andi    t4, 16                  ; bit 4 of column ^ row picks the square
        beqz    t4, field_store
        li      t2, COLOUR_FIELD
        li      t2, COLOUR_FIELD2
field_store:
        sh      t2, 0(t0)
        addiu   t0, 2
        addiu   t3, 1
        li      t4, SCREEN_WIDTH
        bne     t3, t4, field_pixel
        nop
        addiu   t1, 1
        li      t4, SCREEN_HEIGHT
        bne     t1, t4, field_row
        nop
        jr      ra
        nop

; The sun: every pixel within SUN_RADIUS of its centre.
draw_sun:
        li      t1, -SUN_RADIUS         ; dy
sun_row:
        mult    t1, t1
        mflo    t5                      ; dy*dy
        addiu   t0, t1, SUN_Y
        li      t3, ROW_BYTES
        mult    t0, t3
        mflo    t0
        la      t3, FRAMEBUFFER+((SUN_X-SUN_RADIUS)*2)
        addu    t0, t3                  ; the row's leftmost pixel of the square round the sun
        li      t2, -SUN_RADIUS         ; dx
sun_pixel:
        mult    t2, t2
        mflo    t6
        addu    t6, t5
        sltiu   t6, t6, SUN_RADIUS*SUN_RADIUS+1
        beqz    t6, sun_next            ; outside the circle
        li      t4, COLOUR_SUN
        sh      t4, 0(t0)
sun_next:
        addiu   t2, 1
        li      t4, SUN_RADIUS+1
        bne     t2, t4, sun_pixel
        addiu   t0, 2
        addiu   t1, 1
        bne     t1, t4, sun_row
        nop
        jr      ra
        nop

; a0 = x, a1 = y, a2 = width, a3 = height, v0 = colour
fill_rect:
        li      t0, ROW_BYTES
        mult    a1, t0
        mflo    t0
        sll     t1, a0, 1
        addu    t0, t1
        la      t1, FRAMEBUFFER
        addu    t0, t1
fill_row:
        move    t1, t0
        move    t2, a2
fill_pixel:
        sh      v0, 0(t1)
        addiu   t2, -1
        bnez    t2, fill_pixel
        addiu   t1, 2
        addiu   a3, -1
        bnez    a3, fill_row
        addiu   t0, ROW_BYTES
        jr      ra
        nop

; a0 = x, a1 = y, a2 = zero-terminated text: the text in white over its shadow.
draw_shadowed_text:
        addiu   sp, -16
        sw      ra, 0(sp)
        sw      a0, 4(sp)
        sw      a1, 8(sp)
        sw      a2, 12(sp)
        addiu   a0, 2
        addiu   a1, 2
        jal     draw_text
        li      v0, COLOUR_SHADOW
        lw      a0, 4(sp)
        lw      a1, 8(sp)
        lw      a2, 12(sp)
        jal     draw_text
        li      v0, COLOUR_TEXT
        lw      ra, 0(sp)
        jr      ra
        addiu   sp, 16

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

greeting:
        db      "HELLO, N64!", 0
signature:
        db      "BUILT WITH VORTEL", 0

#include "font.inc"

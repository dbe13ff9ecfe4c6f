; The boot header that "vortel -r" puts in front of every ROM image: the
; 64-byte cartridge header, then our own boot code, then zero bytes to 4096.
;
; The console copies bytes $40 to $FFF of the cartridge into the RSP's data
; memory and starts the CPU there, at $A4000040. This code then does the one
; job every cartridge's boot code must do: load the program and start it.
;
; What a real console's boot code does beyond this: it sets up the RDRAM
; (timing, current and the memory size), clears and initialises the CPU's
; instruction and data caches, and leaves a few words for the program. We
; skip all that: the emulator used by the tests needs none of it, and the
; program is read and checksummed through uncached addresses. A real console
; also checks the boot code itself against its lockout chip, and this boot
; code matches none: on hardware, put your own cartridge's 4096-byte header
; in the file "header" instead of this one.

; Cartridge header. The check words are left zero: vortel stamps them.
        org     $A4000000
        dw      $80371240               ; PI bus timing and the header's mark
        dw      0                       ; clock rate: the console's default
        dw      $80000400               ; entry point
        dw      0                       ; release
        dw      0, 0                    ; check words, stamped by vortel -r
        dw      0, 0
        db      "VORTEL HOMEBREW     "  ; program name, 20 characters
        dcb     $A4000040-pc, 0
        assert  $A4000040

; Addresses as the CPU sees them, uncached.
CART_HEADER     equ     $B0000000
CART_PROGRAM    equ     $10001000       ; physical: the program follows the boot area
PI_BASE         equ     $A4600000
PI_DRAM_ADDR    equ     0
PI_CART_ADDR    equ     4
PI_WR_LEN       equ     12
PI_STATUS       equ     16
PI_BUSY         equ     3               ; DMA or I/O still running
PI_CLEAR_INTR   equ     2
PROGRAM_SIZE    equ     $100000         ; what is loaded and checksummed: 1 MB
CHECKSUM_SEED   equ     $F8CA4DDC

entry   equr    s0                      ; the program's start, from the header
pi      equr    s7
ptr     equr    a0
last    equr    a1
word    equr    t0
rot     equr    t1
shift   equr    t2
back    equr    t3
flag    equr    t4
; The six accumulators of the checksum, numbered as in our checksum library.
acc1    equr    s1
acc2    equr    s2
acc3    equr    s3
acc4    equr    s4
acc5    equr    s5
acc6    equr    s6

boot:
        la      t0, CART_HEADER
        lw      entry, 8(t0)

; Load the program with one PI DMA: cartridge to RDRAM, length minus one.
        la      pi, PI_BASE
        la      t1, $1FFFFFFF
        and     t2, entry, t1           ; the entry point's physical address
        sw      t2, PI_DRAM_ADDR(pi)
        la      t1, CART_PROGRAM
        sw      t1, PI_CART_ADDR(pi)
        la      t1, PROGRAM_SIZE-1
        sw      t1, PI_WR_LEN(pi)
dma_wait:
        lw      t1, PI_STATUS(pi)
        andi    t1, PI_BUSY
        bnez    t1, dma_wait
        nop
        li      t1, PI_CLEAR_INTR
        sw      t1, PI_STATUS(pi)

; The boot checksum of what arrived, read back uncached.
        la      t1, $A0000000
        or      ptr, t2, t1
        la      t1, PROGRAM_SIZE
        addu    last, ptr, t1
        la      acc1, CHECKSUM_SEED
        move    acc2, acc1
        move    acc3, acc1
        move    acc4, acc1
        move    acc5, acc1
        move    acc6, acc1
checksum_word:
        lw      word, 0(ptr)
        addu    acc6, word
        sltu    flag, acc6, word        ; carry out of acc6 + word
        addu    acc4, flag
        xor     acc3, word
        andi    shift, word, 31         ; rot = word rotated left by its low 5 bits
        sllv    rot, word, shift
        subu    back, zero, shift
        srlv    back, word, back
        or      rot, back
        addu    acc5, rot
        sltu    flag, word, acc2
        bnez    flag, mix_acc2          ; below acc2: acc2 takes the rotated word
        nop
        xor     rot, acc6, word         ; otherwise acc6 ^ word
mix_acc2:
        xor     acc2, rot
        xor     flag, word, acc5
        addu    acc1, flag
        addiu   ptr, 4
        bne     ptr, last, checksum_word
        nop

; Refuse a program whose check words differ: stay here for good.
        xor     acc6, acc4
        xor     acc6, acc3              ; CRC1
        xor     acc5, acc2
        xor     acc5, acc1              ; CRC2
        la      t0, CART_HEADER
        lw      t1, $10(t0)
        lw      t2, $14(t0)
        bne     t1, acc6, refuse
        nop
        bne     t2, acc5, refuse
        nop
        jr      entry
        nop
refuse:
        beq     zero, zero, refuse
        nop

        dcb     $A4001000-pc, 0
        assert  $A4001000

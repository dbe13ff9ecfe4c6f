; Main instruction forms. Every line that emits a word gives it after "; =".
; "data" and "later" lie further down, so a second pass writes their users.
size    equ 4*4
tmp     equr t2
        org $80000400
start:  addiu t0, t0, 1                 ; = 0x25080001
        ADD t0, t1                      ; = 0x01094020
        neg t0                          ; = 0x00084022
        lw t0, (sp)                     ; = 0x8FA80000
        lw t0, 4 (sp)                   ; = 0x8FA80004
        sw ra, -size(sp)                ; = 0xAFBFFFF0
        lw t0, data                     ; = 0x8C080464
        sll tmp, 4                      ; = 0x000A5100
        ori t0, zero, $8000             ; = 0x34088000
        lui at, start>16                ; = 0x3C018000
        mfc0 k0, Status                 ; = 0x401A6000
        mtc0 zero, compare              ; = 0x40805800
        jalr t9, ra                     ; = 0x0320F809
        jr ra                           ; = 0x03E00008
loop:   beq t0, t1, loop                ; = 0x1109FFFF
        bnez t0, start                  ; = 0x1500FFF0
        bgezal a0, later                ; = 0x04910007
        j start                         ; = 0x08000100
        jal later                       ; = 0x0C000118
        break                           ; = 0x0000000D
        syscall 2                       ; = 0x0000008C
        cache $19, 0(a0)                ; = 0xBC990000
        eret                            ; = 0x42000018
        nop                             ; = 0x00000000
later:  dsra32 v0, v1, 1+2*3            ; = 0x0003127F
data:   daddiu sp, sp, -16              ; = 0x67BDFFF0

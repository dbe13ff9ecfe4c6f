; Short forms, field bits dropped without a word, forward references that keep
; their 4 bytes in pass 1, and a branch one word too far that takes no room
; (warned in both passes).
size    equ 4*4
tmp     equr t2
code    equne $12345
span    equ later-start
        org $80000400
start:  add t0, t1                      ; = 0x01094020
        dsub a0, a1                     ; = 0x0085202E
        neg t0                          ; = 0x00084022
        negu v0, v1                     ; = 0x00031023
        sll tmp, 4                      ; = 0x000A5100
        sll t0, t0, 33                  ; = 0x00084040
        lw t0, (sp)                     ; = 0x8FA80000
        lw t0, data                     ; = 0x8C08044C
        lw t0, $F0(tmp)                 ; = 0x8D4800F0
        addiu t0, t0, -1                ; = 0x2508FFFF
        ori t0, t0, $12345              ; = 0x35082345
        break code                      ; = 0x0048D14D
        syscall -1                      ; = 0x03FFFFCC
        j $A0001234                     ; = 0x0800048D
        jal later                       ; = 0x0C000112
        beq t0, t1, later               ; = 0x11090002
        beq t0, t1, pc+4+$20000
        bnez t0, $7FFF*4+4+pc           ; = 0x15007FFF
        addiu tmp, tmp, size            ; = 0x254A0010
later:  daddiu sp, sp, -size            ; = 0x67BDFFF0
data:   addiu t0, zero, span            ; = 0x24080048

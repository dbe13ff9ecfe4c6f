; Operators have equal rank and apply left to right; only parentheses group.
; "later" lies further down, so its users are written in the second pass.
size    equ 12
a.b     equ 3
        org $80000400
start:  dw 2+3*4                        ; = 0x00000014
        dw 2+(3*4)                      ; = 0x0000000E
        dw 10-2-3                       ; = 0x00000005
        dw 1<4+1                        ; = 0x00000011
        dw -2*3                         ; = 0xFFFFFFFA
        dw 5--2                         ; = 0x00000007
        dw - 5                          ; = 0xFFFFFFFB
        dw ~-5                          ; = 0x00000004
        dw -~5                          ; = 0x00000004
        dw ~0                           ; = 0xFFFFFFFF
        dw $10+0x10+%10000+#20+16       ; = 0x00000050
        dw $FfFf+08                     ; = 0x00010007
        dw 4294967295                   ; = 0xFFFFFFFF
        dw 100/7                        ; = 0x0000000E
        dw -7/2                         ; = 0x7FFFFFFC
        dw -7%2                         ; = 0x00000001
        dw 7%%11                        ; = 0x00000001
        dw $F0&$3C|1                    ; = 0x00000031
        dw $FF!$0F                      ; = 0x000000F0
        dw $FFFFFFFF>28                 ; = 0x0000000F
        dw -1>1                         ; = 0x7FFFFFFF
        dw 1<31                         ; = 0x80000000
        dw 1<32                         ; = 0x00000000
        dw 1<257                        ; = 0x00000002
        dw 2^10                         ; = 0x00000400
        dw 3^21                         ; = 0x6F7C52B3
        dw 0^0                          ; = 0x00000001
        dw 2^-1                         ; = 0x00000000
        dw 1^-3                         ; = 0x00000001
        dw 16@2                         ; = 0x00000004
        dw 10@2                         ; = 0x00000003
        dw 100@3                        ; = 0x00000005
        dw 64@6                         ; = 0x00000005
        dw 2147483647@2                 ; = 0x0000B505
        dw 1@2                          ; = 0x00000001
        dw (2+3)*(4+1)                  ; = 0x00000019
        dw SIZE*2, a.b+1                ; = 0x00000018 0x00000004
        dw start>16, pc                 ; = 0x00008000 0x80000498
        lw t0, size-4 (sp)              ; = 0x8FA80008
        lw t0, (sp)                     ; = 0x8FA80000
        addiu t0, t0, -size             ; = 0x2508FFF4
        dw later-start                  ; = 0x000000B0
later:  dw later-pc                     ; = 0x00000000

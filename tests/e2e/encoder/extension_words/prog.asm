; Words beyond the base language, each with its word after "; =".
; "f1" is also a label: in an FPU slot the register wins, elsewhere the label.
hi      equ 5
        org $80000400
start:  mfc0 t0, status                 ; = 0x40086000
        lui t1, $2400                   ; = 0x3C092400
        or t0, t1                       ; = 0x01094025
        mtc0 t0, status                 ; = 0x40886000
        lui t0, %hi(table)              ; = 0x3C088002
        lwc1 f0, %lo(table)(t0)         ; = 0xC5008000
        l.s f2, %LO(table+4)(t0)        ; = 0xC5028004
        add.s f4, f0, f2                ; = 0x46020100
        mul.s f4, f2                    ; = 0x46022102
        sqrt.s f6, f4                   ; = 0x46002184
        cvt.w.s f8, f6                  ; = 0x46003224
        trunc.w.s f8, F6                ; = 0x4600320D
        mfc1 v0, f8                     ; = 0x44024000
        c.lt.s f0, f2                   ; = 0x4602003C
        bc1t done                       ; = 0x4501000F
        nop                             ; = 0x00000000
        li.s f10, -2.5                  ; = 0x3C01C020 0x34210000 0x44815000
        cfc1 t2, fcsr                   ; = 0x444AF800
        ctc1 t2, 31                     ; = 0x44CAF800
        sdc1 f10, 8(sp)                 ; = 0xF7AA0008
        lw t0, f1                       ; = 0x8C080480
        add.d f1, f1, f1                ; = 0x46210840
        lw t0, 8%hi(sp)                 ; = 0x8FA80003
        teq t0, zero, 7                 ; = 0x010001F4
        tnei t0, -1                     ; = 0x050EFFFF
        tlbwi                           ; = 0x42000002
        dmfc0 t0, epc                   ; = 0x40287000
        ddivu t0, t1                    ; = 0x0109001F
done:   b start                         ; = 0x1000FFE1
        bal done                        ; = 0x0411FFFE
f1:     db 1                            ; = 0x01000000
        align 4
        dh $1234                        ; = 0x12340000
        align 8
        float 1.5, -0.0                 ; = 0x3FC00000 0x80000000
        double 0.1                      ; = 0x3FB99999 0x9999999A
        org $80018000
table:  float -1, 2                     ; = 0xBF800000 0x40000000

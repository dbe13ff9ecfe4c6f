; org, obj and objend move the location counter, never the output. "target"
; lies further down, so report, offset, assert and watch only act in pass 2
; from the "la" on; the watch then reports the statement at its address.
        offset
        org $80000400
start:  li t0, $1234                    ; = 0x24081234
        li t1, $8000                    ; = 0x34098000
        li a0, -32768                   ; = 0x24048000
        li v0, $12345678                ; = 0x24025678
        la t0, $80001234                ; = 0x3C088000 0x35081234
        la a1, target                   ; = 0x3C058000 0x34A50430
        move t0, t1                     ; = 0x00094020
        move ra, zero                   ; = 0x0000F820
        report
        watch $80100004
        obj $80100000
inner:  nop                             ; = 0x00000000
        jal inner                       ; = 0x0C040000
        report
        objend
target: assert $80000430
        offset
        org $A0000000
        dw pc                           ; = 0xA0000000
        report

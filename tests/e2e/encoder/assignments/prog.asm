; equ constants are exported, equne constants and equr aliases are not;
; "limit" is defined below its first use, so two passes are needed.
base    equ $80000000
hidden  equne limit-1
reg     equr a1
        org base+$400
start:  addiu reg, reg, hidden          ; = 0x24A50063
        lw reg, limit(reg)              ; = 0x8CA50064
limit   equ 100

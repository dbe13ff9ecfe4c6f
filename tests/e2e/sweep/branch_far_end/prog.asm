; Branches and jumps towards the far ends of the address space.
 org $80000000
 beq r0, r0, $80020000
 beq r0, r0, $80020004
 bne r0, r0, $7ffe0004
 beq r0, r0, $fffffffc
 j $fffffffc
 jal $0
 dw 1

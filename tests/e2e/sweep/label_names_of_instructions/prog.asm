; Mnemonics and keywords are no symbols: these labels are accepted.
nop: nop
equ: nop
dcb: nop
org: nop
 j nop
 dw equ, dcb, org

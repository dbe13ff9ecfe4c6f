; 100 bytes: a forward branch needs a second pass, and each pass copies the header.
start:  addiu t0, t0, 1
        bne t0, t1, done
        nop
        j start
        nop
done:   jr ra
        nop
table:  dw 0x12345678, 0x9ABCDEF0, 0xFFFFFFFF, 0x00000020, 0xF8CA4DDC
        dw 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13

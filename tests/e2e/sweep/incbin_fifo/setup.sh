# A FIFO with no writer: opening it for reading would block forever.
mkfifo pipe.bin

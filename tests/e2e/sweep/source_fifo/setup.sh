# A source that is a FIFO without a writer must not block the run.
mkfifo prog.asm

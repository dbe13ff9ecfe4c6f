" vortel sources and include files. Set after Vim's own detection, which would
" take *.asm for another assembler.
autocmd BufNewFile,BufRead *.asm,*.inc set filetype=vortel

" Vim compiler file
" Compiler:    vortel-lint, the checker for vortel sources
" Usage:       :compiler vortel_lint, then :make

if exists('current_compiler')
  finish
endif
runtime compiler/vortel.vim
let current_compiler = 'vortel_lint'

CompilerSet makeprg=vortel-lint\ %:S

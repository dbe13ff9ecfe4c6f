" Vim compiler file
" Compiler:    vortel, the N64 assembler; the error format also reads vortel-lint
" Usage:       :compiler vortel, then :make (or :compiler vortel_lint)

if exists('current_compiler')
  finish
endif
let current_compiler = 'vortel'

if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif
let s:cpo_save = &cpo
set cpo&vim

CompilerSet makeprg=vortel\ %:S

" vortel-lint:  file:line:column: warning: text [-Wname]   (column optional)
"               file: warning: text                       (the whole file)
"               vortel-lint: error: text                  (no file)
" vortel:       Error file line: text    followed by the offending line
"               Warning: text            (no file, no line)
" Everything else (progress, statistics, the offending lines) is dropped.
CompilerSet errorformat=
      \%f:%l:%c:\ %trror:\ %m,
      \%f:%l:%c:\ %tarning:\ %m,
      \%f:%l:%c:\ %tote:\ %m,
      \%f:%l:\ %trror:\ %m,
      \%f:%l:\ %tarning:\ %m,
      \%f:%l:\ %tote:\ %m,
      \%trror\ %f\ %l:\ %m,
      \%tarning\ %f\ %l:\ %m,
      \%trror:\ %m,
      \%tarning:\ %m,
      \vortel-lint:\ %trror:\ %m,
      \vortel-lint:\ %tarning:\ %m,
      \%f:\ %trror:\ %m,
      \%f:\ %tarning:\ %m,
      \%-G%.%#

let &cpo = s:cpo_save
unlet s:cpo_save

" Loads captured output of vortel and vortel-lint with :cgetfile under
" ":compiler vortel" and compares the quickfix list with editors/test/problems.json.
" Run by run.sh; failures go to $VORTEL_TEST_LOG.

let s:root = $VORTEL_SOURCE_DIR
let s:failures = []
let s:captures = json_decode(join(readfile(s:root . '/editors/test/problems.json'), "\n"))

compiler vortel

function! s:Describe(file, line, column, type, text) abort
  return printf('%s|%d col %d|%s|%s', a:file, a:line, a:column, a:type, a:text)
endfunction

for s:capture in s:captures
  " Names in the output are relative to the directory the program ran in.
  execute 'cd ' . fnameescape(s:root . '/' . (s:capture.directory is v:null ? 'editors/test' : s:capture.directory))
  execute 'cgetfile ' . fnameescape(s:root . '/' . s:capture.output)
  let s:actual = []
  for s:entry in getqflist()
    if s:entry.valid
      let s:file = s:entry.bufnr ? bufname(s:entry.bufnr) : ''
      call add(s:actual, s:Describe(s:file, s:entry.lnum, s:entry.col, tolower(s:entry.type), s:entry.text))
      if s:file !=# '' && s:capture.directory isnot v:null && !filereadable(s:file)
        call add(s:failures, s:capture.output . ': ' . s:file . ' not found')
      endif
    endif
  endfor
  let s:expected = []
  for s:problem in s:capture.problems
    let s:text = s:problem.message . (has_key(s:problem, 'code') ? ' [-W' . s:problem.code . ']' : '')
    call add(s:expected, s:Describe(s:problem.file is v:null ? '' : s:problem.file, s:problem.line,
          \ get(s:problem, 'column', 0), s:problem.severity[0], s:text))
  endfor
  if s:actual != s:expected
    call extend(s:failures, [s:capture.output, '  expected:'] + map(copy(s:expected), '"    " . v:val')
          \ + ['  quickfix:'] + map(copy(s:actual), '"    " . v:val'))
  endif
endfor

call writefile(s:failures, $VORTEL_TEST_LOG)
if empty(s:failures)
  qall!
endif
cquit!

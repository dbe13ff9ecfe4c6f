" Opens sample.asm as a user would (filetype detection, syntax on) and checks the
" highlight group at the start of each case's pattern (the first match in the
" file; \zs moves the position). Run by run.sh; failures go to $VORTEL_TEST_LOG.

let s:root = $VORTEL_SOURCE_DIR
let s:failures = []
filetype on
syntax on

execute 'edit ' . fnameescape(s:root . '/editors/vim/test/sample.asm')
if &filetype !=# 'vortel'
  call add(s:failures, 'sample.asm: filetype is "' . &filetype . '", not vortel')
endif
new example.inc
if &filetype !=# 'vortel'
  call add(s:failures, 'example.inc: filetype is "' . &filetype . '", not vortel')
endif
close!

" [pattern, group at its start ('' for none)]
let s:cases = [
      \ ['^loop', 'vortelLabel'],
      \ ['^loop:   \zsaddiu', 'vortelMnemonic'],
      \ ['^loop:   addiu \zst0', 'vortelRegister'],
      \ ['^loop:.*, \zs1 ', 'vortelNumber'],
      \ ['; count', 'vortelComment'],
      \ ['TODO', 'vortelTodo'],
      \ ['^third \zsnop', 'vortelMnemonic'],
      \ ['^nop$', 'vortelLabel'],
      \ ["^\t", 'vortelLabelTab'],
      \ ["^\t\\zsnop", 'vortelLabel'],
      \ ["^wait\\zs\t", 'vortelLabelTab'],
      \ ["^wait\t\\zsfor", 'vortelLabel'],
      \ ['for \zsvblank', ''],
      \ ['^next:\zsnop', 'vortelMnemonic'],
      \ ['^        \zsnop,', ''],
      \ ['\zslbu t0', 'vortelMnemonic'],
      \ ['lbu t0, 4\zs(', ''],
      \ ['lbu t0, 4(\zssp', 'vortelRegister'],
      \ ['\zsADDIU', 'vortelMnemonic'],
      \ ['ADDIU T0, \zsZERO', 'vortelRegister'],
      \ ['ZERO, \zs\$FF', 'vortelNumber'],
      \ ['\zsbne t0', 'vortelBranch'],
      \ ['bne t0, t1, \zsloop', ''],
      \ ['\zsla t0, table', 'vortelPseudo'],
      \ ['dw \zsnop', ''],
      \ ['\zsorg ', 'vortelControl'],
      \ ['org \zs\$8', 'vortelNumber'],
      \ ['\zsincbin', 'vortelData'],
      \ ['incbin \zs"data', 'vortelString'],
      \ ['^size', 'vortelConstant'],
      \ ['^size    \zsequ', 'vortelAssign'],
      \ ['^ptr', 'vortelAlias'],
      \ ['^ptr     \zsequr', 'vortelAssign'],
      \ ['dw \zs255', 'vortelNumber'],
      \ ['255, \zs\$ff', 'vortelNumber'],
      \ ['\zs0xFF', 'vortelNumber'],
      \ ['\zs%1111', 'vortelNumber'],
      \ ['\zs#377', 'vortelNumber'],
      \ ['\zs010', 'vortelNumber'],
      \ ['\zs0X10', ''],
      \ ['\zs\$t0', ''],
      \ ['\$\zst0', ''],
      \ ['\zs12z', ''],
      \ ['100\zs%11', 'vortelOperator'],
      \ ['100%\zs11', 'vortelNumber'],
      \ ['(\zs%11)', 'vortelNumber'],
      \ ['-\zs#7', 'vortelNumber'],
      \ ['\zs\~\$f', 'vortelOperator'],
      \ ['\~\zs\$f', 'vortelNumber'],
      \ ['k0, \zsStatus', 'vortelCop0Register'],
      \ ['dw \zspc+8', 'vortelPc'],
      \ ['my_\zst0', ''],
      \ ['\zst0x', ''],
      \ ['\zsr31', 'vortelRegister'],
      \ ['db \zs"a;b"', 'vortelString'],
      \ ['"a\zs;b"', 'vortelString'],
      \ ['\zs''say', 'vortelString'],
      \ ['; strings', 'vortelComment'],
      \ ['^#include', 'vortelInclude'],
      \ ['^#include \zs"inc', 'vortelIncludeFile'],
      \ ['video \zsregs', 'vortelIncludeFile'],
      \ ['; registers', 'vortelComment'],
      \ ['^#IMACROS', 'vortelInclude'],
      \ ['^#IMACROS \zslib', 'vortelIncludeFile'],
      \ ['^#ifdef', 'vortelIllegal'],
      \ ['^#define SUM', 'vortelDefineKeyword'],
      \ ['^#define \zsSUM', 'vortelMacroName'],
      \ ['^#define SUM(\zsa', 'vortelMacroParameters'],
      \ ['^#define PUSH(reg) \zs\\', 'vortelBackslash'],
      \ ['^        \zsaddiu sp', 'vortelMnemonicInBody'],
      \ ['addiu \zssp, sp', 'vortelRegister'],
      \ ['-4 \zs\\', 'vortelBackslash'],
      \ ['\zsrest ignored', 'vortelContinuation'],
      \ ['^        \zssw reg', 'vortelMnemonicInBody'],
      \ ['^after', 'vortelLabel'],
      \ ['^after:  \zsPUSH', 'vortelMacroCall'],
      \ ['PUSH(\zsra', 'vortelRegister'],
      \ ['jalr r, \zsra', 'vortelRegister'],
      \ ['jalr r, ra\zs\\', 'vortelBackslash'],
      \ ['^#define SAY db \zs"Hi', 'vortelBodyString'],
      \ ['"Hi\zs;', 'vortelBodyString'],
      \ ['"Hi;\zs\\', 'vortelBackslash'],
      \ ['^        \zs", 0', 'vortelBodyString'],
      \ ['^#define ONE 1 \zs;', 'vortelComment'],
      \ ['^one', 'vortelLabel'],
      \ ['\zsadd\.s f1', 'vortelFpuMnemonic'],
      \ ['add\.s \zsf1', 'vortelFpuRegister'],
      \ ['add\.s f1, f2, \zsf3', 'vortelFpuRegister'],
      \ ['\zsc\.ngle\.d', 'vortelFpuMnemonic'],
      \ ['c\.ngle\.d f4, \zsF30', 'vortelFpuRegister'],
      \ ['\zsround\.w\.s', 'vortelFpuMnemonic'],
      \ ['\zsadd\.sx', ''],
      \ ['^        \zsadd \.s', 'vortelMnemonic'],
      \ ['^f1', 'vortelLabel'],
      \ ['^f1:     dw \zsf1', ''],
      \ ['lw t0, \zsf1', ''],
      \ ['\zsctc1', 'vortelFpuControlMnemonic'],
      \ ['ctc1 t0, \zsfcsr', 'vortelFpuControlRegister'],
      \ ['cfc1 t1, \zsf1', 'vortelFpuControlOperands'],
      \ ['\zsbc1t', 'vortelBranch'],
      \ ['bc1t \zsf1', ''],
      \ ['lwc1 \zsf2', 'vortelFpuRegister'],
      \ ['lwc1 f2, \zs%lo', 'vortelHiLo'],
      \ ['%lo(x)(\zst0', 'vortelRegister'],
      \ ['8\zs%hi', 'vortelOperator'],
      \ ['\zsfloat 1', 'vortelFloatData'],
      \ ['float \zs1\.5', 'vortelFloat'],
      \ ['float 1\.5, \zs-', 'vortelOperator'],
      \ ['float 1\.5, -\zs2\.5E-1', 'vortelFloat'],
      \ ['2\.5E-1, \zs3', 'vortelNumber'],
      \ ['dw \zs1\.5', ''],
      \ ['\zsli\.s', 'vortelFpuPseudo'],
      \ ['li\.s \zsf2', 'vortelFpuRegister'],
      \ ['li\.s f2, \zs1e3', 'vortelFloat'],
      \ ['^        \zsb f1', 'vortelBranch'],
      \ ['\zstlbwi', 'vortelMnemonic'],
      \ ['\zsalign 8', 'vortelData'],
      \ ['ZERO_F \zsmov\.s', 'vortelFpuMnemonicInBody'],
      \ ['ZERO_F mov\.s f0, \zsf31', 'vortelFpuRegister'],
      \ ['^        \zsrsp', 'vortelControl'],
      \ ['\zsvmulf', 'vortelVectorMnemonic'],
      \ ['vmulf \zsv1', 'vortelVectorRegister'],
      \ ['vmulf v1, v2, \zsv3', 'vortelVectorRegister'],
      \ ['vmulf v1, v2, v3\zs\[1q\]', 'vortelElement'],
      \ ['\zslqv v4', 'vortelVectorMnemonic'],
      \ ['lqv v4\zs\[0\]', 'vortelElement'],
      \ ['lqv v4\[0\], 16(\zsv0)', 'vortelRegister'],
      \ ['\zsmfc2', 'vortelVectorMoveMnemonic'],
      \ ['mfc2 \zsv0', 'vortelRegister'],
      \ ['mfc2 v0, \zsv1', 'vortelVectorMoveRegister'],
      \ ['mfc2 v0, v1\zs\[14\]', 'vortelElement'],
      \ ['vadd v1, \zsv32', 'vortelVectorOperands'],
      \ ['addiu \zsv0, v1, 1', 'vortelRegister'],
      \ ['^v5:     dw \zsv5', ''],
      \ ['dw v5, \zsvcc', ''],
      \ ['\zscfc2', 'vortelVectorControlMnemonic'],
      \ ['cfc2 t0, \zsvcc', 'vortelVectorControlRegister'],
      \ ['\zsmtc0 t0, SP', 'vortelCop0Mnemonic'],
      \ ['mtc0 t0, \zsSP_STATUS', 'vortelRspCop0Register'],
      \ ['\zsvnop', 'vortelVectorMnemonic'],
      \ ['^        \zscpu', 'vortelControl'],
      \ ['VZERO \zsvxor', 'vortelVectorMnemonicInBody'],
      \ ['VZERO vxor \zsv0', 'vortelRegister'],
      \ ['VZERO vxor v0, v0, \zsv0', 'vortelVectorRegisterInBody'],
      \ ['VZERO vxor v0, v0, v0\zs\[0\]', 'vortelElement'],
      \ ]

for [s:pattern, s:group] in s:cases
  call cursor(1, 1)
  let [s:line, s:column] = searchpos(s:pattern, 'cW')
  if s:line == 0
    call add(s:failures, 'pattern not found in sample.asm: ' . s:pattern)
    continue
  endif
  let s:actual = synIDattr(synID(s:line, s:column, 0), 'name')
  if s:actual !=# s:group
    call add(s:failures, printf('line %d column %d (%s): "%s", expected "%s"',
          \ s:line, s:column, s:pattern, s:actual, s:group))
  endif
endfor

call writefile(s:failures, $VORTEL_TEST_LOG)
if empty(s:failures)
  qall!
endif
cquit!

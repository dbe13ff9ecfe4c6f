" Vim syntax file
" Language:    vortel assembly (N64, MIPS R4300i)
" Filenames:   *.asm, *.inc

if exists('b:current_syntax')
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

let s:machine = split(
      \ 'syscall daddiu dmultu dsll32 dsra32 dsrl32 addiu break cache daddi daddu ddivu dmfc0'
      \ . ' dmtc0 dmult dsllv dsrav dsrlv dsubu multu sltiu tgeiu tlbwi tlbwr tltiu addi addu andi'
      \ . ' dadd ddiv divu dsll dsra dsrl dsub eret mfc0 mfhi mflo mtc0 mthi mtlo mult negu sllv'
      \ . ' slti sltu srav srlv subu sync teqi tgei tgeu tlbp tlbr tlti tltu tnei xori add and div'
      \ . ' lbu ldl ldr lhu lld lui lwl lwr lwu neg nop nor ori scd sdl sdr sll slt sra srl sub'
      \ . ' swl swr teq tge tlt tne xor lb ld lh ll lw or sb sc sd sh sw')

let s:branch = split(
      \ 'bgezall bltzall bgezal bltzal bc1fl bc1tl beqzl bgezl bgtzl blezl bltzl bnezl bc1f'
      \ . ' bc1t beql beqz bgez bgtz blez bltz bnel bnez jalr bal beq bne jal jr b j')

let s:pseudo = split(
      \ 'move la li')

let s:data = split(
      \ 'incbin align dcb dch dcw db dh dw')

let s:control = split(
      \ 'assert objend offset report watch obj org')

" The extension's FPU words: their operands name FPU registers, control registers
" or float literals, which are not symbols and count only there.
let s:fpu = split(
      \ 'floor.l.d floor.l.s floor.w.d floor.w.s round.l.d round.l.s round.w.d round.w.s'
      \ . ' trunc.l.d trunc.l.s trunc.w.d trunc.w.s c.ngle.d c.ngle.s ceil.l.d ceil.l.s ceil.w.d'
      \ . ' ceil.w.s c.nge.d c.nge.s c.ngl.d c.ngl.s c.ngt.d c.ngt.s c.ole.d c.ole.s c.olt.d'
      \ . ' c.olt.s c.seq.d c.seq.s c.ueq.d c.ueq.s c.ule.d c.ule.s c.ult.d c.ult.s cvt.d.l'
      \ . ' cvt.d.s cvt.d.w cvt.l.d cvt.l.s cvt.s.d cvt.s.l cvt.s.w cvt.w.d cvt.w.s c.eq.d c.eq.s'
      \ . ' c.le.d c.le.s c.lt.d c.lt.s c.sf.d c.sf.s c.un.d c.un.s sqrt.d sqrt.s abs.d abs.s'
      \ . ' add.d add.s c.f.d c.f.s div.d div.s dmfc1 dmtc1 mov.d mov.s mul.d mul.s neg.d neg.s'
      \ . ' sub.d sub.s ldc1 lwc1 mfc1 mtc1 sdc1 swc1 l.d l.s s.d s.s')

let s:fpu_control = split(
      \ 'cfc1 ctc1')

let s:fpu_pseudo = split(
      \ 'li.s')

let s:float_data = split(
      \ 'float double')

let s:gpr = split(
      \ 'zero r00 r01 r02 r03 r04 r05 r06 r07 r08 r09 r10 r11 r12 r13 r14 r15 r16 r17 r18 r19'
      \ . ' r20 r21 r22 r23 r24 r25 r26 r27 r28 r29 r30 r31 a0 a1 a2 a3 at gp k0 k1 r0 r1 r2 r3'
      \ . ' r4 r5 r6 r7 r8 r9 ra s0 s1 s2 s3 s4 s5 s6 s7 s8 sp t0 t1 t2 t3 t4 t5 t6 t7 t8 t9 v0'
      \ . ' v1')

let s:cop0 = split(
      \ 'badvaddr cacheerr entrylo0 entrylo1 errorepc pagemask xcontext compare context entryhi'
      \ . ' watchhi watchlo config lladdr previd random status cause count index taghi taglo wired'
      \ . ' perr c07 c21 c22 c23 c24 c25 c31 epc')

let s:fpr = split(
      \ 'f10 f11 f12 f13 f14 f15 f16 f17 f18 f19 f20 f21 f22 f23 f24 f25 f26 f27 f28 f29 f30'
      \ . ' f31 f0 f1 f2 f3 f4 f5 f6 f7 f8 f9')

let s:fcr = split(
      \ 'fcr31 fcr0 fcsr fir')

function! s:Alternatives(words) abort
  return '\%(' . join(map(copy(a:words), 'escape(v:val, ".")'), '\|') . '\)'
endfunction

" The backtracking regexp engine reads these long lists of alternatives many
" times faster than the NFA engine.
let s:fast = '\%#=1'
" Only the blank separates: a statement word ends at a blank, a colon, a
" comment or the end of the line.
let s:word_end = '\%([ :;]\|$\)\@='
" Names and numbers start a term after a blank, a comma, "(", an operator or a
" prefix, and end at a blank, a name delimiter, a comment or the end (or a
" backslash, which continues a macro body).
let s:term = '\%([ ,(+\-*/%|&!^<>@~]\)\@1<='
let s:name_end = '\%([ ,()+\-*/%|&!^<>@:;\\]\|$\)\@='
let s:number_end = '\%([ ,()+\-*/%|&!^<>@;\\]\|$\)\@='

syn case match
syn keyword vortelTodo contained TODO FIXME XXX NOTE
syn match vortelComment ";.*" contains=vortelTodo

syn match vortelOperator "[-+*/%|&!^<>@~]"
execute 'syn match vortelNumber "' . s:term . '\%(\$\|0x\)\x\+' . s:number_end . '"'
execute 'syn match vortelNumber "' . s:term . '%[01]\+' . s:number_end . '"'
execute 'syn match vortelNumber "' . s:term . '#\o\+' . s:number_end . '"'
execute 'syn match vortelNumber "' . s:term . '\d\+' . s:number_end . '"'

" No escape character; a string ends at its quote or at the end of the line.
syn region vortelString start=+"+ end=+"+ end=+$+ oneline
syn region vortelString start=+'+ end=+'+ end=+$+ oneline

syn case ignore
execute 'syn match vortelRegister "' . s:fast . s:term . s:Alternatives(s:gpr) . s:name_end . '"'
execute 'syn match vortelCop0Register "' . s:fast . s:term . s:Alternatives(s:cop0) . s:name_end . '"'
execute 'syn match vortelPc "' . s:term . 'pc' . s:name_end . '"'
" %hi( and %lo( where a term starts; after a term % is the remainder.
execute 'syn match vortelHiLo "' . s:term . '%\%(hi\|lo\)(\@="'

" The FPU names are registers only in the operands of the FPU words (and in
" macro bodies): elsewhere f1 is an ordinary name.
execute 'syn match vortelFpuRegister contained "' . s:fast . s:term . s:Alternatives(s:fpr) . s:name_end . '"'
execute 'syn match vortelFpuControlRegister contained "' . s:fast . s:term . s:Alternatives(s:fcr) . s:name_end . '"'
" Digits and then a point or an exponent: a float literal, in the values of
" float, double and li.s.
execute 'syn match vortelFloat contained "' . s:term . '\d\+\%(\.\d*\%(e[-+]\=\d\+\)\=\|e[-+]\=\d\+\)' . s:number_end . '"'
let s:operand = 'vortelString,vortelNumber,vortelOperator,vortelHiLo,vortelRegister,vortelCop0Register,vortelPc'
execute 'syn match vortelFpuOperands contained "[^;]*" contains=vortelFpuRegister,' . s:operand
execute 'syn match vortelFpuControlOperands contained "[^;]*" contains=vortelFpuControlRegister,' . s:operand
execute 'syn match vortelFpuPseudoOperands contained "[^;]*" contains=vortelFpuRegister,vortelFloat,' . s:operand
execute 'syn match vortelFloatOperands contained "[^;]*" contains=vortelFloat,' . s:operand

" Whatever starts in column 0 is a label, a mnemonic too; a tab is part of the
" name, so a tab-indented statement is a label. The statement is the first word
" after the label field.
let s:statement = 'vortelMnemonic,vortelBranch,vortelPseudo,vortelData,vortelControl,'
      \ . 'vortelFpuMnemonic,vortelFpuControlMnemonic,vortelFpuPseudo,vortelFloatData,'
      \ . 'vortelAssign,vortelMacroCall'
let s:label = '^[^ :;#][^ :;]*'
execute 'syn match vortelLabel "' . s:label . '" contains=vortelLabelTab'
      \ . ' nextgroup=vortelLabelColon,vortelGap'
execute 'syn match vortelConstant "' . s:label . '\ze:\= *\%(equ\|equne\)\%([ :;]\|$\)"'
      \ . ' contains=vortelLabelTab nextgroup=vortelLabelColon,vortelGap'
execute 'syn match vortelAlias "' . s:label . '\ze:\= *equr\%([ :;]\|$\)"'
      \ . ' contains=vortelLabelTab nextgroup=vortelLabelColon,vortelGap'
syn match vortelLabelTab "\t" contained
execute 'syn match vortelLabelColon ":" contained nextgroup=vortelGap,' . s:statement
execute 'syn match vortelGap " \+" contained nextgroup=' . s:statement
execute 'syn match vortelIndent "^\%(: *\| \+\)" nextgroup=' . s:statement

for [s:group, s:words, s:operands] in [['vortelMnemonic', s:machine, ''],
      \ ['vortelBranch', s:branch, ''], ['vortelPseudo', s:pseudo, ''], ['vortelData', s:data, ''],
      \ ['vortelControl', s:control, ''], ['vortelFpuMnemonic', s:fpu, 'vortelFpuOperands'],
      \ ['vortelFpuControlMnemonic', s:fpu_control, 'vortelFpuControlOperands'],
      \ ['vortelFpuPseudo', s:fpu_pseudo, 'vortelFpuPseudoOperands'],
      \ ['vortelFloatData', s:float_data, 'vortelFloatOperands'],
      \ ['vortelAssign', ['equne', 'equr', 'equ'], '']]
  let s:next = empty(s:operands) ? '' : ' nextgroup=' . s:operands
  execute 'syn match ' . s:group . ' contained "' . s:fast . s:Alternatives(s:words) . s:word_end . '"' . s:next
  " In a macro body any word may become a statement.
  execute 'syn match ' . s:group . 'InBody contained "' . s:fast . '\%(^\| \)\@1<=' . s:Alternatives(s:words) . s:word_end . '"'
endfor
" No mnemonic is followed by a parenthesis: a macro with parameters.
syn match vortelMacroCall contained "[^ :;(]\+(\@="

" Column 0: include files, macro definitions; any other # line is an error.
syn match vortelIllegal "^#.*"
syn match vortelInclude "^#\%(include\|imacros\) \@=" nextgroup=vortelIncludeFile skipwhite
syn match vortelIncludeFile !"[^"]*"\=\|'[^']*'\=\|[^ ;]\+! contained
" A backslash anywhere in a body continues it on the next line; the rest of its
" line is ignored.
syn region vortelDefine matchgroup=vortelDefineKeyword start="^#define \@=" end="$"
      \ contains=vortelMacroName,vortelMacroParameters,vortelContinuation,vortelComment,
      \vortelBodyString,vortelNumber,vortelRegister,vortelCop0Register,vortelPc,vortelOperator,
      \vortelMnemonicInBody,vortelBranchInBody,vortelPseudoInBody,vortelDataInBody,
      \vortelControlInBody,vortelAssignInBody,vortelFpuMnemonicInBody,vortelFpuControlMnemonicInBody,
      \vortelFpuPseudoInBody,vortelFloatDataInBody,vortelFpuRegister,vortelFpuControlRegister,
      \vortelFloat,vortelHiLo
syn case match
syn match vortelMacroName "\%(^#\cdefine \+\)\@<=[^ (\\;]\+" contained
syn match vortelMacroParameters "\%(^#\cdefine \+[^ (\\;]\+(\)\@<=[^)\\;]*" contained
syn match vortelContinuation "\\.*\n" contained contains=vortelBackslash
syn match vortelBackslash "\\" contained
" The backslash continues the body inside a string too.
syn region vortelBodyString start=+"+ end=+"+ end=+\\\@=+ end=+$+ oneline contained
syn region vortelBodyString start=+'+ end=+'+ end=+\\\@=+ end=+$+ oneline contained

hi def link vortelTodo              Todo
hi def link vortelComment           Comment
hi def link vortelOperator          Operator
hi def link vortelNumber            Number
hi def link vortelString            String
hi def link vortelBodyString        String
hi def link vortelRegister          Identifier
hi def link vortelCop0Register      Identifier
hi def link vortelPc                Special
hi def link vortelHiLo              Function
hi def link vortelFpuRegister       Identifier
hi def link vortelFpuControlRegister Identifier
hi def link vortelFloat             Float
hi def link vortelLabel             Label
hi def link vortelLabelTab          Error
hi def link vortelConstant          Constant
hi def link vortelAlias             Identifier
hi def link vortelMnemonic          Statement
hi def link vortelBranch            Conditional
hi def link vortelPseudo            Statement
hi def link vortelData              Type
hi def link vortelControl           PreProc
hi def link vortelAssign            Keyword
hi def link vortelFpuMnemonic       vortelMnemonic
hi def link vortelFpuControlMnemonic vortelMnemonic
hi def link vortelFpuPseudo         vortelPseudo
hi def link vortelFloatData         vortelData
hi def link vortelMnemonicInBody    vortelMnemonic
hi def link vortelBranchInBody      vortelBranch
hi def link vortelPseudoInBody      vortelPseudo
hi def link vortelDataInBody        vortelData
hi def link vortelControlInBody     vortelControl
hi def link vortelAssignInBody      vortelAssign
hi def link vortelFpuMnemonicInBody vortelFpuMnemonic
hi def link vortelFpuControlMnemonicInBody vortelFpuControlMnemonic
hi def link vortelFpuPseudoInBody   vortelFpuPseudo
hi def link vortelFloatDataInBody   vortelFloatData
hi def link vortelIllegal           Error
hi def link vortelInclude           Include
hi def link vortelIncludeFile       String
hi def link vortelDefineKeyword     Define
hi def link vortelMacroName         Macro
hi def link vortelMacroCall         Macro
hi def link vortelMacroParameters   Identifier
hi def link vortelContinuation      Comment
hi def link vortelBackslash         SpecialChar

let b:current_syntax = 'vortel'
let &cpo = s:cpo_save
unlet s:cpo_save

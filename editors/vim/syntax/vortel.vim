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
      \ . ' dadd ddiv divu dsll dsra dsrl dsub eret mfhi mflo mthi mtlo mult negu sllv'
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
      \ 'assert objend offset report watch cpu obj org rsp')

" mfc0 and mtc0 name the CPU's COP0 registers, and in RSP mode the RSP's.
let s:cop0_move = split(
      \ 'mfc0 mtc0')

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

" The RSP's vector words: their operands name vector registers, which are not
" symbols and count only there.
let s:vector = split(
      \ 'vaddc vmacf vmacq vmacu vmadh vmadl vmadm vmadn vmudh vmudl vmudm vmudn vmulf vmulq'
      \ . ' vmulu vnand vnxor vrcph vrcpl vrndn vrndp vrsqh vrsql vsubc vabs vadd vand vmov vmrg'
      \ . ' vnop vnor vrcp vrsq vsar vsub vxor lbv ldv lfv lhv llv lpv lqv lrv lsv ltv luv sbv'
      \ . ' sdv sfv shv slv spv sqv srv ssv stv suv swv vch vcl vcr veq vge vlt vne vor')

let s:vector_move = split(
      \ 'mfc2 mtc2')

let s:vector_control = split(
      \ 'cfc2 ctc2')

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

let s:vr = split(
      \ 'v00 v01 v02 v03 v04 v05 v06 v07 v08 v09 v10 v11 v12 v13 v14 v15 v16 v17 v18 v19 v20'
      \ . ' v21 v22 v23 v24 v25 v26 v27 v28 v29 v30 v31 v0 v1 v2 v3 v4 v5 v6 v7 v8 v9')

let s:vcr = split(
      \ 'vco vcc vce')

let s:rsp_cop0 = split(
      \ 'dpc_pipebusy sp_dram_addr sp_semaphore dpc_bufbusy dpc_current sp_dma_busy'
      \ . ' sp_dma_full sp_mem_addr dpc_status dpc_clock dpc_start sp_rd_len sp_status sp_wr_len'
      \ . ' dpc_tmem dpc_end')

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
" A vector register is never a base in parentheses nor followed by one; it may
" carry an element.
let s:vector_term = '\%([ ,+\-*/%|&!^<>@~]\)\@1<='
let s:vector_end = '\%([ ,)+\-*/%|&!^<>@:;\\]\|$\)\@='
let s:element = '\%(\[\%([01]q\|[0-3]h\|[0-7]w\|1[0-5]\|\d\)\]\)\='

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
" In a macro body v0 and v1 stay general registers: defined first, this loses to
" vortelRegister where both match.
execute 'syn match vortelVectorRegisterInBody contained "' . s:fast . s:vector_term . s:Alternatives(s:vr) . s:element . s:vector_end . '" contains=vortelElement'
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
" The RSP's names likewise count only in the operands of its words. Defined after
" vortelRegister, a vector register wins over v0 and v1 there; in mfc2 and mtc2
" only the operand after the comma is one.
execute 'syn match vortelVectorRegister contained "' . s:fast . s:vector_term . s:Alternatives(s:vr) . s:element . s:vector_end . '" contains=vortelElement'
execute 'syn match vortelVectorMoveRegister contained "' . s:fast . '\%(, *\)\@<=' . s:Alternatives(s:vr) . s:element . s:vector_end . '" contains=vortelElement'
syn match vortelElement contained "\[[^]]*\]"
execute 'syn match vortelVectorControlRegister contained "' . s:fast . s:term . s:Alternatives(s:vcr) . s:name_end . '"'
execute 'syn match vortelRspCop0Register contained "' . s:fast . s:term . s:Alternatives(s:rsp_cop0) . s:name_end . '"'
execute 'syn match vortelVectorOperands contained "[^;]*" contains=vortelVectorRegister,' . s:operand
execute 'syn match vortelVectorMoveOperands contained "[^;]*" contains=vortelVectorMoveRegister,' . s:operand
execute 'syn match vortelVectorControlOperands contained "[^;]*" contains=vortelVectorControlRegister,' . s:operand
execute 'syn match vortelCop0Operands contained "[^;]*" contains=vortelRspCop0Register,' . s:operand
execute 'syn match vortelFpuOperands contained "[^;]*" contains=vortelFpuRegister,' . s:operand
execute 'syn match vortelFpuControlOperands contained "[^;]*" contains=vortelFpuControlRegister,' . s:operand
execute 'syn match vortelFpuPseudoOperands contained "[^;]*" contains=vortelFpuRegister,vortelFloat,' . s:operand
execute 'syn match vortelFloatOperands contained "[^;]*" contains=vortelFloat,' . s:operand

" Whatever starts in column 0 is a label, a mnemonic too; a tab is part of the
" name, so a tab-indented statement is a label. The statement is the first word
" after the label field.
let s:statement = 'vortelMnemonic,vortelBranch,vortelPseudo,vortelData,vortelControl,'
      \ . 'vortelFpuMnemonic,vortelFpuControlMnemonic,vortelFpuPseudo,vortelFloatData,'
      \ . 'vortelCop0Mnemonic,vortelVectorMnemonic,vortelVectorMoveMnemonic,'
      \ . 'vortelVectorControlMnemonic,vortelAssign,vortelMacroCall'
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
      \ ['vortelCop0Mnemonic', s:cop0_move, 'vortelCop0Operands'],
      \ ['vortelVectorMnemonic', s:vector, 'vortelVectorOperands'],
      \ ['vortelVectorMoveMnemonic', s:vector_move, 'vortelVectorMoveOperands'],
      \ ['vortelVectorControlMnemonic', s:vector_control, 'vortelVectorControlOperands'],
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
      \vortelFloat,vortelHiLo,vortelCop0MnemonicInBody,vortelVectorMnemonicInBody,
      \vortelVectorMoveMnemonicInBody,vortelVectorControlMnemonicInBody,vortelVectorRegisterInBody,
      \vortelVectorControlRegister,vortelRspCop0Register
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
hi def link vortelVectorRegister    Identifier
hi def link vortelVectorMoveRegister vortelVectorRegister
hi def link vortelVectorRegisterInBody vortelVectorRegister
hi def link vortelElement           Special
hi def link vortelVectorControlRegister Identifier
hi def link vortelRspCop0Register   Identifier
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
hi def link vortelCop0Mnemonic      vortelMnemonic
hi def link vortelVectorMnemonic    vortelMnemonic
hi def link vortelVectorMoveMnemonic vortelMnemonic
hi def link vortelVectorControlMnemonic vortelMnemonic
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
hi def link vortelCop0MnemonicInBody vortelCop0Mnemonic
hi def link vortelVectorMnemonicInBody vortelVectorMnemonic
hi def link vortelVectorMoveMnemonicInBody vortelVectorMoveMnemonic
hi def link vortelVectorControlMnemonicInBody vortelVectorControlMnemonic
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

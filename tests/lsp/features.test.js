'use strict';
// Every language feature through the editors' own protocol library, on a
// program that includes a file from a subfolder and holds macros, constants,
// floating point and RSP code (fixtures/program).

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { LanguageServer } = require('./server');

const MAIN = 'main.asm';
const DEFS = 'lib/defs.inc';

// The 0-based position of the `occurrence`-th `word` on the 1-based `line` of a fixture file.
function at(server, name, line, word, occurrence = 1) {
    const text = fs.readFileSync(server.path(name), 'utf8').split('\n')[line - 1];
    let column = -1;
    for (let i = 0; i < occurrence; i += 1) column = text.indexOf(word, column + 1);
    assert.ok(column >= 0, `${word} on line ${line} of ${name}`);
    return { line: line - 1, character: column };
}

async function started() {
    const server = new LanguageServer('program');
    await server.initialize();
    const uri = await server.open(MAIN);
    await server.nextDiagnostics(uri);
    return { server, uri };
}

function withoutRanges(locations) {
    return locations.map((location) => `${location.uri.split('/program/')[1]}:${location.range.start.line + 1}:${location.range.start.character}`).sort();
}

test('diagnostics: the editor text is checked, and a finding in an include is published on the include', async () => {
    const { server, uri } = await started();
    try {
        assert.deepEqual(server.diagnostics.get(uri).diagnostics, []);
        // An unsaved edit of the include, opened in the editor, breaks the root.
        const defs = await server.open(DEFS, 'BUFFER  equ     $80200000\nLOOPS   equ     UNKNOWN\nptr     equr    t2\n');
        const published = await server.nextDiagnostics(defs, (params) => params.diagnostics.length > 0);
        assert.equal(published.diagnostics[0].range.start.line, 1);
        assert.equal(published.diagnostics[0].severity, 1);
        assert.match(published.diagnostics[0].message, /UNKNOWN/);
        // A lint finding carries its check's name.
        const t3 = at(server, MAIN, 26, 't3');
        const version = await server.change(uri, [{ range: { start: t3, end: { line: t3.line, character: t3.character + 2 } }, text: 'v1' }]);
        const lint = await server.nextDiagnostics(uri, (params) => params.version === version && params.diagnostics.length > 0);
        assert.equal(lint.diagnostics[0].code, 'register-kind');
        assert.equal(lint.diagnostics[0].source, 'vortel-lint');
        // The file on disk was never written, nor any work file beside it.
        assert.match(fs.readFileSync(server.path(DEFS), 'utf8'), /LOOPS   equ     16/);
        assert.equal(fs.existsSync(server.path('temp.tmp')), false);
        assert.equal(fs.existsSync(server.path('main.bin')), false);
    } finally {
        assert.equal(await server.stop(), 0);
    }
});

test('definition: a constant in the included file, a label, a macro, and the include line itself', async () => {
    const { server, uri } = await started();
    try {
        const cases = [
            { where: at(server, MAIN, 7, 'BUFFER'), expect: `${DEFS}:2:0` },
            { where: at(server, MAIN, 11, 'clear'), expect: `${MAIN}:18:0` },
            { where: at(server, MAIN, 9, 'STORE'), expect: `${MAIN}:4:8` },
            { where: at(server, MAIN, 3, 'lib'), expect: `${DEFS}:1:0` },
        ];
        for (const { where, expect } of cases) {
            const result = await server.request('textDocument/definition', { textDocument: { uri }, position: where });
            const locations = Array.isArray(result) ? result : [result];
            assert.deepEqual(withoutRanges(locations), [expect], JSON.stringify(where));
        }
    } finally {
        await server.stop();
    }
});

test('references and rename reach both files', async () => {
    const { server, uri } = await started();
    try {
        const position = at(server, MAIN, 7, 'BUFFER');
        const withDeclaration = await server.request('textDocument/references', { textDocument: { uri }, position, context: { includeDeclaration: true } });
        assert.deepEqual(withoutRanges(withDeclaration), [`${DEFS}:2:0`, `${MAIN}:7:20`]);
        const without = await server.request('textDocument/references', { textDocument: { uri }, position, context: { includeDeclaration: false } });
        assert.deepEqual(withoutRanges(without), [`${MAIN}:7:20`]);

        const edit = await server.request('textDocument/rename', { textDocument: { uri }, position, newName: 'SCREEN' });
        const changed = Object.keys(edit.changes).map((key) => key.split('/program/')[1]).sort();
        assert.deepEqual(changed, [DEFS, MAIN]);
        for (const edits of Object.values(edit.changes)) for (const one of edits) assert.equal(one.newText, 'SCREEN');
    } finally {
        await server.stop();
    }
});

test('rename refuses names the program cannot take', async () => {
    const { server, uri } = await started();
    try {
        const position = at(server, MAIN, 7, 'BUFFER');
        const refused = [
            ['t0', /built-in|register/],
            ['f1', /register/],
            ['vco', /register/],
            ['loops', /already/],
            ['start', /already/],
            ['1st', /digit|start/],
            ['$x', /start|character/],
            ['two words', /blank|delimiter|character/],
            ['a'.repeat(31), /30/],
            ['MY_STORE', /macro/],
        ];
        for (const [newName, reason] of refused) {
            await assert.rejects(
                server.request('textDocument/rename', { textDocument: { uri }, position, newName }),
                (error) => error.code === -32803 && reason.test(error.message),
                newName);
        }
    } finally {
        await server.stop();
    }
});

test('document and workspace symbols', async () => {
    const { server, uri } = await started();
    try {
        const symbols = await server.request('textDocument/documentSymbol', { textDocument: { uri } });
        const names = symbols.map((symbol) => symbol.name).sort();
        for (const name of ['STORE', 'clear', 'start']) assert.ok(names.includes(name), name);
        assert.ok(!names.includes('BUFFER'), 'BUFFER is defined in the include');
        const found = await server.request('workspace/symbol', { query: 'buf' });
        assert.deepEqual(found.map((symbol) => symbol.name), ['BUFFER']);
        assert.match(found[0].location.uri, /lib\/defs\.inc$/);
    } finally {
        await server.stop();
    }
});

function hoverText(result) {
    assert.ok(result, 'a hover');
    return result.contents.value;
}

test('hover: values after the last pass, operand forms, RSP forms, expansions, numbers and registers', async () => {
    const { server, uri } = await started();
    try {
        const cases = [
            [at(server, MAIN, 7, 'BUFFER'), [/\*\*BUFFER\*\*/, /\$80200000/, /2149580800/, /defs\.inc.*line 2/]],
            [at(server, MAIN, 16, 'start'), [/label/, /\$80001000/, /main\.asm.*line 7/]],
            [at(server, MAIN, 14, 'add.s'), [/add\.s fd, fs, ft/, /extension/i]],
            [at(server, MAIN, 11, 'jal'), [/delay slot/i]],
            [at(server, MAIN, 24, 'lqv'), [/RSP/, /lqv vt\[e\], offset\(base\)/]],
            [at(server, MAIN, 9, 'STORE'), [/#define STORE/, /expands to/, /sw t1, \( 2\)\*4\(a0\)/]],
            [at(server, MAIN, 6, '$80001000'), [/2147487744/, /%10000000000000000001000000000000/]],
            [at(server, MAIN, 10, 'v1'), [/general register 3/, /r3/]],
            [at(server, MAIN, 25, 'v1', 1), [/vector register 1/]],
        ];
        for (const [position, patterns] of cases) {
            const text = hoverText(await server.request('textDocument/hover', { textDocument: { uri }, position }));
            for (const pattern of patterns) assert.match(text, pattern, JSON.stringify(position));
        }
    } finally {
        await server.stop();
    }
});

test('answers follow an edit: the words of the changed text, not of the text before', async () => {
    const { server, uri } = await started();
    try {
        const position = at(server, MAIN, 16, 'j');
        const before = hoverText(await server.request('textDocument/hover', { textDocument: { uri }, position }));
        assert.match(before, /j target/);
        // The same place now holds another word, and the line below a label of its own.
        const version = await server.change(uri, [{ range: { start: position, end: { line: position.line, character: position.character + 1 } }, text: 'jal' }]);
        await server.nextDiagnostics(uri, (params) => params.version === version);
        const after = hoverText(await server.request('textDocument/hover', { textDocument: { uri }, position }));
        assert.match(after, /jal target/);
        assert.doesNotMatch(after, /\bj target/);
        const tokens = await server.request('textDocument/semanticTokens/full', { textDocument: { uri } });
        assert.ok(tokens.data.length > 0);
    } finally {
        await server.stop();
    }
});

test('inlay hints: each line\'s address and the words the passes wrote', async () => {
    const { server, uri } = await started();
    try {
        const hints = await server.request('textDocument/inlayHint', { textDocument: { uri }, range: { start: { line: 0, character: 0 }, end: { line: 20, character: 0 } } });
        const byLine = new Map(hints.map((hint) => [hint.position.line + 1, hint.label]));
        assert.equal(byLine.get(7), '$80001000: 3C048020 34840000');  // la a0, $80200000
        assert.equal(byLine.get(8), '$80001008: 24090010');           // li t1, 16
        assert.equal(byLine.get(9), '$8000100C: AC890008');           // the macro's sw t1, 8(a0)
        assert.equal(byLine.get(11), '$80001014: 0C00040E');          // jal clear
        assert.ok(!byLine.has(3), 'no hint on the include line');
    } finally {
        await server.stop();
    }
});

test('completion and signature help follow the line and its instruction set', async () => {
    const { server, uri } = await started();
    try {
        const labels = async (line, character) => {
            const result = await server.request('textDocument/completion', { textDocument: { uri }, position: { line, character } });
            return (Array.isArray(result) ? result : result.items).map((item) => item.label);
        };
        const edited = await server.change(uri, [{ range: { start: { line: 17, character: 0 }, end: { line: 17, character: 0 } }, text: '        add.\n        vad\n        jal     cl\n' }]);
        await server.nextDiagnostics(uri, (params) => params.version === edited);
        const cpu = await labels(17, 12);
        assert.ok(cpu.includes('add.s') && cpu.includes('add.d'), 'FPU mnemonics');
        const call = await labels(19, 18);
        assert.ok(call.includes('clear'), 'a label of the program');
        // vadd is a word of RSP mode only.
        assert.ok(!(await labels(18, 11)).includes('vadd'), 'no vector word in CPU mode');
        const rspLine = at(server, MAIN, 25, 'vadd');
        const rsp = await server.request('textDocument/completion', { textDocument: { uri }, position: { line: rspLine.line + 3, character: rspLine.character + 3 } });
        assert.ok((Array.isArray(rsp) ? rsp : rsp.items).some((item) => item.label === 'vadd'), 'vector words in RSP mode');

        const help = await server.request('textDocument/signatureHelp', { textDocument: { uri }, position: { line: 13, character: 22 } });
        assert.equal(help.signatures[help.activeSignature].label, 'add.s fd, fs, ft');
        assert.equal(help.activeParameter, 1);
    } finally {
        await server.stop();
    }
});

test('semantic tokens: v1 is a general register in CPU code and a vector register in a vector slot', async () => {
    const { server, uri } = await started();
    try {
        const init = await new LanguageServer('program');
        const { capabilities } = await init.initialize();
        await init.stop();
        const legend = capabilities.semanticTokensProvider.legend;
        const { data } = await server.request('textDocument/semanticTokens/full', { textDocument: { uri } });
        const tokens = [];
        let line = 0;
        let character = 0;
        for (let i = 0; i < data.length; i += 5) {
            line += data[i];
            character = data[i] === 0 ? character + data[i + 1] : data[i + 1];
            const modifiers = legend.tokenModifiers.filter((_, bit) => data[i + 4] & (1 << bit));
            tokens.push({ line: line + 1, character, length: data[i + 2], type: legend.tokenTypes[data[i + 3]], modifiers });
        }
        const tokenAt = (where) => tokens.find((token) => token.line === where.line + 1 && token.character === where.character);
        const general = tokenAt(at(server, MAIN, 10, 'v1'));
        const vector = tokenAt(at(server, MAIN, 25, 'v1'));
        assert.equal(general.type, vector.type);
        assert.ok(!general.modifiers.includes('vector'));
        assert.ok(vector.modifiers.includes('vector'));
        assert.equal(tokenAt(at(server, MAIN, 7, 'start')).type, 'function');
        assert.equal(tokenAt(at(server, MAIN, 9, 'STORE')).type, 'macro');
        assert.equal(tokenAt(at(server, MAIN, 7, 'la')).type, 'keyword');
        assert.equal(tokenAt(at(server, MAIN, 7, 'BUFFER')).type, 'variable');
    } finally {
        await server.stop();
    }
});

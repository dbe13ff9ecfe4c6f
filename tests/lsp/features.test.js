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

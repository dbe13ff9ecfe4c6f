'use strict';
// The extension's activate() and deactivate() with the real vscode-languageclient
// and the real vortel-lsp; only the editor is a stand-in (editor_session.js).

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const { vscode, SERVER, PROJECT, waitFor, session, openDocument } = require('./editor_session');

test('the configured server starts with its arguments, completes the handshake and publishes diagnostics', async () => {
    await session({ 'server.path': SERVER, 'server.arguments': ['--debounce-ms', '10'] }, async ({ client, server }) => {
        // The client adds --stdio for the stdio transport.
        assert.deepEqual(server.argv, [SERVER, '--debounce-ms', '10', '--stdio']);
        const { capabilities, serverInfo } = client.initializeResult;
        assert.equal(serverInfo.name, 'vortel-lsp');
        for (const provider of ['hoverProvider', 'definitionProvider', 'referencesProvider', 'renameProvider'])
            assert.ok(capabilities[provider], provider);

        const main = openDocument(path.join(PROJECT, 'main.asm'));
        const diagnostics = await waitFor('the diagnostics of main.asm',
            () => vscode.state.diagnostics.get(main.uri.toString()));
        assert.equal(diagnostics.length, 1, JSON.stringify(diagnostics));
        const [problem] = diagnostics;
        assert.match(problem.message, /unknown instruction/i);
        assert.equal(problem.range.start.line, 13);
        assert.equal(problem.severity, vscode.DiagnosticSeverity.Error);
    });
});

test('without settings the server is vortel-lsp as found on PATH', async () => {
    const bin = fs.mkdtempSync(path.join(os.tmpdir(), 'vortel-vscode-'));
    fs.symlinkSync(SERVER, path.join(bin, 'vortel-lsp'));
    const savedPath = process.env.PATH;
    process.env.PATH = `${bin}${path.delimiter}${savedPath}`;
    try {
        await session({}, async ({ client, server }) => {
            assert.deepEqual(server.argv, ['vortel-lsp', '--stdio']);
            assert.ok(client.initializeResult.capabilities.hoverProvider);
        });
    } finally {
        process.env.PATH = savedPath;
        fs.rmSync(bin, { recursive: true, force: true });
    }
});

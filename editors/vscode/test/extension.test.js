'use strict';
// The extension's activate() and deactivate() with the real vscode-languageclient
// and the real vortel-lsp; only the editor is a stand-in (vscode_stub.js).
//   VORTEL_LSP    the vortel-lsp to start
//   NODE_PATH     holds vscode-languageclient, installed from the extension's lock file

const assert = require('node:assert/strict');
const fs = require('node:fs');
const Module = require('node:module');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const vscode = require('./vscode_stub');

const originalLoad = Module._load;
Module._load = function load(request, ...rest) {
    return request === 'vscode' ? vscode : originalLoad.call(this, request, ...rest);
};

const extension = require('../extension');

const SERVER = fs.realpathSync(process.env.VORTEL_LSP || '');
const PROJECT = path.join(__dirname, '..', '..', 'test', 'project');
const TIMEOUT_MS = 20000;

async function waitFor(what, condition) {
    const deadline = Date.now() + TIMEOUT_MS;
    for (;;) {
        const value = condition();
        if (value) return value;
        if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 20));
    }
}

// The processes this test started, with their program and arguments.
function childProcesses() {
    const children = [];
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
            const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
            if (parent !== process.pid) continue;
            children.push({
                pid: Number(entry),
                program: fs.readlinkSync(`/proc/${entry}/exe`),
                argv: fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0').slice(0, -1),
            });
        } catch {
            // The process ended while being looked at.
        }
    }
    return children;
}

function isRunning(pid) {
    try {
        process.kill(pid, 0);
        return true;
    } catch {
        return false;
    }
}

function openDocument(file) {
    const text = fs.readFileSync(file, 'utf8');
    const document = {
        uri: vscode.Uri.file(file),
        fileName: file,
        languageId: 'vortel',
        version: 1,
        isClosed: false,
        getText: () => text,
    };
    vscode.state.textDocuments.push(document);
    vscode.state.onDidOpenTextDocument.fire(document);
    return document;
}

// Activates the extension with `settings` for the section "vortel" on the test
// project, checks the server it started and stops it again.
async function session(settings, check) {
    vscode.state.settings = { vortel: settings };
    vscode.state.workspaceFolders = [{ uri: vscode.Uri.file(PROJECT), name: 'project', index: 0 }];
    vscode.state.textDocuments = [];
    vscode.state.output = [];
    vscode.state.diagnostics.clear();
    const context = { subscriptions: [] };
    await extension.activate(context);
    const client = context.subscriptions.find((item) => item.constructor.name === 'LanguageClient');
    assert.ok(client, 'the client is among the subscriptions, to be disposed with the extension');
    assert.equal(client.isRunning(), true);
    const servers = childProcesses().filter((child) => child.program === SERVER);
    assert.equal(servers.length, 1, `one vortel-lsp running: ${JSON.stringify(childProcesses())}`);
    const [server] = servers;
    await check({ client, server });

    await extension.deactivate();
    assert.equal(client.isRunning(), false);
    // The server exits by itself after shutdown and exit, before the client
    // would kill it.
    await waitFor('the server to exit', () => !isRunning(server.pid));
    await waitFor('the exit status', () => vscode.state.output.find((line) => /Server process exited/.test(line)));
    assert.ok(vscode.state.output.some((line) => line.includes('Server process exited with code 0.')),
        vscode.state.output.join('\n'));
}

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

'use strict';
// An editor session for the extension's tests: the stand-in `vscode` module
// (vscode_stub.js) in place of VS Code's, the extension activated on the test
// project with the given settings and deactivated again.
//   VORTEL_LSP    the vortel-lsp to start
//   NODE_PATH     holds vscode-languageclient, installed from the extension's lock file

const assert = require('node:assert/strict');
const fs = require('node:fs');
const Module = require('node:module');
const path = require('node:path');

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
    let client;
    let server;
    try {
        await extension.activate(context);
        client = context.subscriptions.find((item) => item.constructor.name === 'LanguageClient');
        assert.ok(client, 'the client is among the subscriptions, to be disposed with the extension');
        assert.equal(client.isRunning(), true);
        const servers = childProcesses().filter((child) => child.program === SERVER);
        assert.equal(servers.length, 1, `one vortel-lsp running: ${JSON.stringify(childProcesses())}`);
        [server] = servers;
        await check({ client, server });
    } finally {
        // Also after a failed check: a server left running keeps the test alive.
        await extension.deactivate();
    }
    assert.equal(client.isRunning(), false);
    // The server exits by itself after shutdown and exit, before the client
    // would kill it.
    await waitFor('the server to exit', () => !isRunning(server.pid));
    await waitFor('the exit status', () => vscode.state.output.find((line) => /Server process exited/.test(line)));
    assert.ok(vscode.state.output.some((line) => line.includes('Server process exited with code 0.')),
        vscode.state.output.join('\n'));
}

// The editor position of `word` on the first line of `document` holding `lineText`.
function positionOf(document, lineText, word) {
    const lines = document.getText().split('\n');
    const line = lines.findIndex((text) => text.includes(lineText));
    assert.notEqual(line, -1, `no line holds ${lineText}`);
    return new vscode.Position(line, lines[line].indexOf(word, lines[line].indexOf(lineText)));
}

module.exports = { vscode, SERVER, PROJECT, waitFor, session, openDocument, positionOf };

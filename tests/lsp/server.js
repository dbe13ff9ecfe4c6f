'use strict';
// Starts vortel-lsp for a test and speaks to it: through vscode-jsonrpc's
// connection as an editor does, or byte by byte for what an editor never sends.

const { spawn } = require('node:child_process');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const rpc = require('vscode-jsonrpc/node');
const protocol = require('vscode-languageserver-protocol');

const FIXTURES = path.join(__dirname, 'fixtures');
const TIMEOUT_MS = 20000;

function serverPath() {
    const server = process.env.VORTEL_LSP;
    if (!server) throw new Error('VORTEL_LSP names the vortel-lsp to test');
    return server;
}

function fixturePath(folder, name = '') {
    return path.join(FIXTURES, folder, name);
}

function uriOf(file) {
    return pathToFileURL(file).href;
}

// Rejects when `promise` takes longer than the test should.
function within(promise, what, ms = TIMEOUT_MS) {
    let timer;
    const timeout = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), ms);
    });
    return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

function spawnServer(args) {
    const child = spawn(serverPath(), ['--debounce-ms', '20', ...args], { stdio: ['pipe', 'pipe', 'pipe'] });
    let stderr = '';
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (text) => { stderr += text; });
    // The server may be gone before the test's last write.
    child.stdin.on('error', () => {});
    const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
    return { child, exited, stderr: () => stderr };
}

// A server on the fixture folder `folder`, spoken to through a connection.
class LanguageServer {
    constructor(folder = 'project', args = []) {
        this.folder = folder;
        const { child, exited, stderr } = spawnServer(args);
        this.process = child;
        this.exited = exited;
        this.stderr = stderr;
        this.connection = rpc.createMessageConnection(
            new rpc.StreamMessageReader(child.stdout), new rpc.StreamMessageWriter(child.stdin));
        this.diagnostics = new Map();  // uri -> the last publishDiagnostics params
        this.diagnosticWaiters = [];
        this.connection.onNotification(protocol.PublishDiagnosticsNotification.type, (params) => {
            this.diagnostics.set(params.uri, params);
            this.diagnosticWaiters = this.diagnosticWaiters.filter((waiter) => !waiter(params));
        });
        this.connection.listen();
        this.versions = new Map();
    }

    path(name) {
        return fixturePath(this.folder, name);
    }

    uri(name) {
        return uriOf(this.path(name));
    }

    request(method, params, token) {
        // A third argument, even undefined, would make the params an array.
        const sent = token === undefined
            ? this.connection.sendRequest(method, params)
            : this.connection.sendRequest(method, params, token);
        return within(sent, method);
    }

    notify(method, params) {
        return this.connection.sendNotification(method, params);
    }

    async initialize(capabilities = {}) {
        const folder = fixturePath(this.folder);
        const result = await this.request(protocol.InitializeRequest.type.method, {
            processId: process.pid,
            rootUri: uriOf(folder),
            workspaceFolders: [{ uri: uriOf(folder), name: this.folder }],
            capabilities,
        });
        await this.notify(protocol.InitializedNotification.type.method, {});
        return result;
    }

    // Opens a fixture file (or `text` under its name); returns its uri.
    async open(name, text) {
        const fs = require('node:fs');
        const uri = this.uri(name);
        this.versions.set(uri, 1);
        await this.notify(protocol.DidOpenTextDocumentNotification.type.method, {
            textDocument: { uri, languageId: 'vortel', version: 1, text: text ?? fs.readFileSync(this.path(name), 'utf8') },
        });
        return uri;
    }

    async change(uri, contentChanges) {
        const version = this.versions.get(uri) + 1;
        this.versions.set(uri, version);
        await this.notify(protocol.DidChangeTextDocumentNotification.type.method,
            { textDocument: { uri, version }, contentChanges });
        return version;
    }

    // The next diagnostics published for `uri` that `accept` takes.
    nextDiagnostics(uri, accept = () => true) {
        return within(new Promise((resolve) => {
            this.diagnosticWaiters.push((params) => {
                if (params.uri !== uri || !accept(params)) return false;
                resolve(params);
                return true;
            });
        }), `diagnostics of ${uri}`);
    }

    // shutdown, exit; resolves to the exit status.
    async stop() {
        await this.request(protocol.ShutdownRequest.type.method);
        await this.notify(protocol.ExitNotification.type.method);
        const { code } = await within(this.exited, 'the server to exit');
        this.connection.dispose();
        return code;
    }

    kill() {
        this.connection.dispose();
        this.process.kill();
    }
}

// A server spoken to in raw bytes; its messages are read with vscode-jsonrpc's
// reader once readMessages() is called (until then the server's output waits).
class RawServer {
    constructor(args = []) {
        const { child, exited, stderr } = spawnServer(args);
        this.process = child;
        this.exited = exited;
        this.stderr = stderr;
        this.received = [];
        this.waiters = [];
        this.reader = null;
    }

    write(bytes) {
        return new Promise((resolve, reject) =>
            this.process.stdin.write(bytes, (error) => (error ? reject(error) : resolve())));
    }

    send(message) {
        const body = Buffer.from(JSON.stringify(message), 'utf8');
        return this.write(Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`), body]));
    }

    // Resolves to the first `count` messages the server sent.
    readMessages(count) {
        if (!this.reader) {
            this.reader = new rpc.StreamMessageReader(this.process.stdout);
            this.reader.listen((message) => {
                this.received.push(message);
                this.waiters = this.waiters.filter((waiter) => !waiter());
            });
        }
        return within(new Promise((resolve) => {
            const check = () => {
                if (this.received.length < count) return false;
                resolve(this.received.slice(0, count));
                return true;
            };
            if (!check()) this.waiters.push(check);
        }), `${count} messages`);
    }

    kill() {
        if (this.reader) this.reader.dispose();
        this.process.kill();
    }
}

module.exports = { LanguageServer, RawServer, fixturePath, uriOf, within, serverPath, protocol, rpc };

'use strict';
// The protocol as editors speak it: lifecycle, errors, cancellation, framing.
// Feature tests open the fixture project the same way (see server.js).

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const { LanguageServer, RawServer, within, serverPath, protocol, rpc } = require('./server.js');

const { ErrorCodes } = rpc;
const { LSPErrorCodes } = protocol;

function rejectsWithCode(promise, code) {
    return assert.rejects(promise, (error) => {
        assert.equal(error.code, code, `expected error ${code}, got ${error.code}: ${error.message}`);
        return true;
    });
}

test('initialize announces incremental sync in UTF-16 and names the server', async (t) => {
    const server = new LanguageServer();
    t.after(() => server.kill());
    const result = await server.initialize({ general: { positionEncodings: ['utf-16'] } });
    const sync = result.capabilities.textDocumentSync;
    assert.equal(sync.change, protocol.TextDocumentSyncKind.Incremental);
    assert.equal(sync.openClose, true);
    assert.equal(result.capabilities.positionEncoding, 'utf-16');
    assert.equal(result.serverInfo.name, 'vortel-lsp');
    assert.match(result.serverInfo.version, /^\d+\.\d+\.\d+/);
    assert.equal(await server.stop(), 0);
});

test('an opened document gets its diagnostics published with its version', async (t) => {
    const server = new LanguageServer();
    t.after(() => server.kill());
    await server.initialize();
    const uri = server.uri('main.asm');
    const published = server.nextDiagnostics(uri);
    await server.open('main.asm');
    const params = await published;
    assert.equal(params.version, 1);
    assert.ok(Array.isArray(params.diagnostics));

    // An incremental edit with characters beyond ASCII is checked again at its version.
    const edited = server.nextDiagnostics(uri, (p) => p.version === 2);
    await server.change(uri, [{ range: { start: { line: 0, character: 0 }, end: { line: 0, character: 1 } },
                                text: '; caf\u00e9 \u{1F600}' }]);
    assert.equal((await edited).version, 2);
    assert.equal(await server.stop(), 0);
});

test('an unknown method is answered "method not found"', async (t) => {
    const server = new LanguageServer();
    t.after(() => server.kill());
    await server.initialize();
    await rejectsWithCode(server.request('vortel/noSuchThing', {}), ErrorCodes.MethodNotFound);
    // and the server goes on
    await rejectsWithCode(server.request('textDocument/noSuchThing', {}), ErrorCodes.MethodNotFound);
    assert.equal(await server.stop(), 0);
});

test('a request before initialize is answered "server not initialized"', async (t) => {
    const server = new LanguageServer();
    t.after(() => server.kill());
    await rejectsWithCode(server.request('textDocument/hover', {
        textDocument: { uri: server.uri('main.asm') }, position: { line: 0, character: 0 } }),
    ErrorCodes.ServerNotInitialized);
    await server.initialize();
    assert.equal(await server.stop(), 0);
});

test('a request cancelled at once is answered or cancelled', async (t) => {
    const server = new LanguageServer();
    t.after(() => server.kill());
    await server.initialize();
    const source = new rpc.CancellationTokenSource();
    const answer = server.request('vortel/noSuchThing', {}, source.token);
    source.cancel();
    await assert.rejects(answer, (error) => {
        assert.ok([ErrorCodes.MethodNotFound, LSPErrorCodes.RequestCancelled].includes(error.code), error.message);
        return true;
    });
    assert.equal(await server.stop(), 0);
});

test('requests still queued when cancelled are answered "request cancelled"', async (t) => {
    // The server's answers are not read until every request and cancellation
    // is written: its output fills up, so most requests are still queued when
    // their cancellation comes. Each is answered exactly once either way.
    const server = new RawServer();
    t.after(() => server.kill());
    const count = 400;
    const method = `vortel/${'x'.repeat(2000)}`;
    await server.send({ jsonrpc: '2.0', id: 0, method: 'initialize', params: { capabilities: {} } });
    for (let id = 1; id <= count; ++id) await server.send({ jsonrpc: '2.0', id, method, params: {} });
    for (let id = 1; id <= count; ++id) {
        await server.send({ jsonrpc: '2.0', method: '$/cancelRequest', params: { id } });
    }
    await new Promise((resolve) => setTimeout(resolve, 300));
    const messages = await server.readMessages(count + 1);
    assert.ok(messages[0].result.capabilities);
    const codes = new Map();
    for (const message of messages.slice(1)) {
        assert.ok(!codes.has(message.id), `request ${message.id} answered twice`);
        codes.set(message.id, message.error.code);
    }
    assert.equal(codes.size, count);
    const cancelled = [...codes.values()].filter((code) => code === LSPErrorCodes.RequestCancelled).length;
    const notFound = [...codes.values()].filter((code) => code === ErrorCodes.MethodNotFound).length;
    assert.equal(cancelled + notFound, count);
    assert.ok(cancelled > 0, 'no queued request was cancelled');
    // The answers keep the order of the requests.
    assert.deepEqual(messages.slice(1).map((m) => m.id), [...codes.keys()].sort((a, b) => a - b));
});

test('shutdown then exit ends the server with status 0', async (t) => {
    const server = new LanguageServer();
    t.after(() => server.kill());
    await server.initialize();
    await server.open('main.asm');
    assert.equal(await server.request(protocol.ShutdownRequest.type.method), null);
    await rejectsWithCode(server.request('textDocument/hover', {}), ErrorCodes.InvalidRequest);
    await server.notify(protocol.ExitNotification.type.method);
    const { code } = await within(server.exited, 'exit');
    assert.equal(code, 0);
});

test('exit without shutdown ends the server with status 1', async (t) => {
    const server = new LanguageServer();
    t.after(() => server.kill());
    await server.initialize();
    await server.notify(protocol.ExitNotification.type.method);
    const { code } = await within(server.exited, 'exit');
    assert.equal(code, 1);
});

test('the end of input without shutdown ends the server with status 1', async (t) => {
    const server = new RawServer();
    t.after(() => server.kill());
    await server.send({ jsonrpc: '2.0', id: 0, method: 'initialize', params: { capabilities: {} } });
    server.process.stdin.end();
    const { code } = await within(server.exited, 'exit');
    assert.equal(code, 1);
});

test('malformed JSON is answered "parse error" and the server goes on', async (t) => {
    const server = new RawServer();
    t.after(() => server.kill());
    const body = '{"jsonrpc": "2.0", "id": 1, "method": ';
    await server.write(`Content-Length: ${body.length}\r\n\r\n${body}`);
    await server.send({ jsonrpc: '2.0', id: 2, method: 'initialize', params: { capabilities: {} } });
    const [parseError, initialized] = await server.readMessages(2);
    assert.equal(parseError.id, null);
    assert.equal(parseError.error.code, ErrorCodes.ParseError);
    assert.equal(initialized.id, 2);
    assert.ok(initialized.result.capabilities);
});

test('bad headers are skipped and the server goes on', async (t) => {
    const server = new RawServer();
    t.after(() => server.kill());
    await server.write('this is no header\r\n\r\n');
    await server.write('Content-Length: twelve\r\n\r\n{}');
    await server.write('Content-Type: application/vscode-jsonrpc\r\n\r\n{}');
    await server.write('Content-Length: 99999999999999\r\n\r\n');
    await server.send({ jsonrpc: '2.0', id: 1, method: 'initialize', params: { capabilities: {} } });
    const [answer] = await server.readMessages(1);
    assert.equal(answer.id, 1);
    assert.ok(answer.result.capabilities);
    assert.match(server.stderr(), /Content-Length/);
    await server.send({ jsonrpc: '2.0', id: 2, method: 'shutdown' });
    await server.send({ jsonrpc: '2.0', method: 'exit' });
    assert.equal((await within(server.exited, 'exit')).code, 0);
});

test('the command line: --stdio is accepted, --help and --version answer, others fail', () => {
    const run = (args, input = '') => spawnSync(serverPath(), args, { input, encoding: 'utf8', timeout: 20000 });
    const help = run(['--help']);
    assert.equal(help.status, 0);
    assert.match(help.stdout, /Usage: vortel-lsp/);
    const version = run(['--version']);
    assert.equal(version.status, 0);
    assert.match(version.stdout, /^vortel-lsp \d+\.\d+\.\d+\n$/);
    const unknown = run(['--tcp']);
    assert.equal(unknown.status, 2);
    assert.equal(unknown.stdout, '');
    assert.match(unknown.stderr, /--tcp/);
    const stdio = run(['--stdio']);
    assert.equal(stdio.status, 1);  // the input ended without shutdown
    assert.equal(stdio.stdout, '');
});

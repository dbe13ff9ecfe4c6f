'use strict';
// Runs vortel-lsp, the vortel language server, for the vortel sources of the
// workspace: diagnostics as you type, navigation, hover and the rest of what
// the server announces.

const vscode = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client;

// The server as the settings name it; a blank path means the default.
function serverOptions(settings) {
    const command = settings.get('server.path') || 'vortel-lsp';
    const args = settings.get('server.arguments') || [];
    return { command, args, transport: TransportKind.stdio };
}

function activate(context) {
    const settings = vscode.workspace.getConfiguration('vortel');
    // The server finds a program's root files itself; it hears of included
    // files that change on disk without being open.
    const watcher = vscode.workspace.createFileSystemWatcher('**/*.{asm,inc}');
    context.subscriptions.push(watcher);
    const clientOptions = {
        documentSelector: [{ scheme: 'file', language: 'vortel' }],
        synchronize: { fileEvents: watcher },
    };
    client = new LanguageClient('vortel', 'vortel language server', serverOptions(settings), clientOptions);
    context.subscriptions.push(client);
    return client.start();
}

function deactivate() {
    if (!client) return undefined;
    const stopping = client.stop();
    client = undefined;
    return stopping;
}

module.exports = { activate, deactivate };

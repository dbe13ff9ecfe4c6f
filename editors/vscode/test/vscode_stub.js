'use strict';
// A stand-in for the `vscode` module that VS Code gives an extension: just
// enough of the editor for vscode-languageclient to start a server, keep it
// informed of open documents and hand back what the server publishes. What the
// tests set up and observe lives in `stub.state`. A member the stub lacks throws
// at once, naming itself, rather than failing somewhere deep in the client.

const path = require('node:path');
const { fileURLToPath, pathToFileURL } = require('node:url');

function strict(name, members) {
    return new Proxy(members, {
        get(target, key) {
            if (key in target || typeof key === 'symbol' || key === 'then') return target[key];
            throw new Error(`the vscode stub has no ${name}.${String(key)}`);
        },
    });
}

class Disposable {
    constructor(callOnDispose) {
        this.callOnDispose = callOnDispose;
    }

    static from(...disposables) {
        return new Disposable(() => disposables.forEach((item) => item && item.dispose()));
    }

    dispose() {
        if (this.callOnDispose) this.callOnDispose();
        this.callOnDispose = undefined;
    }
}

class EventEmitter {
    constructor() {
        this.listeners = new Set();
        this.event = (listener, thisArgs, disposables) => {
            const entry = thisArgs ? listener.bind(thisArgs) : listener;
            this.listeners.add(entry);
            const disposable = new Disposable(() => this.listeners.delete(entry));
            if (Array.isArray(disposables)) disposables.push(disposable);
            return disposable;
        };
    }

    fire(value) {
        for (const listener of [...this.listeners]) listener(value);
    }

    dispose() {
        this.listeners.clear();
    }
}

class Uri {
    constructor(scheme, filePath) {
        this.scheme = scheme;
        this.path = filePath;
        this.fsPath = filePath;
    }

    static file(filePath) {
        return new Uri('file', path.resolve(filePath));
    }

    static parse(text) {
        const url = new URL(text);
        return url.protocol === 'file:' ? new Uri('file', fileURLToPath(url)) : new Uri(url.protocol.slice(0, -1), url.pathname);
    }

    toString() {
        return this.scheme === 'file' ? pathToFileURL(this.fsPath).href : `${this.scheme}:${this.path}`;
    }

    toJSON() {
        return this.toString();
    }
}

class CancellationError extends Error {}

class CancellationTokenSource {
    constructor() {
        const changed = new EventEmitter();
        this.changed = changed;
        this.token = { isCancellationRequested: false, onCancellationRequested: changed.event };
    }

    cancel() {
        this.token.isCancellationRequested = true;
        this.changed.fire();
    }

    dispose() {
        this.changed.dispose();
    }
}

class Position {
    constructor(line, character) {
        this.line = line;
        this.character = character;
    }
}

class Range {
    constructor(start, end, endLine, endCharacter) {
        // Either two positions or four numbers, as in VS Code.
        if (typeof start === 'number') {
            this.start = new Position(start, end);
            this.end = new Position(endLine, endCharacter);
        } else {
            this.start = start;
            this.end = end;
        }
    }
}

const DiagnosticSeverity = { Error: 0, Warning: 1, Information: 2, Hint: 3 };
const DiagnosticTag = { Unnecessary: 1, Deprecated: 2 };
// The converters map the protocol's kinds onto these when they load.
const CodeActionKind = {
    Empty: '', QuickFix: 'quickfix', Refactor: 'refactor', RefactorExtract: 'refactor.extract',
    RefactorInline: 'refactor.inline', RefactorRewrite: 'refactor.rewrite', Source: 'source',
    SourceOrganizeImports: 'source.organizeImports',
};

class Diagnostic {
    constructor(range, message, severity = DiagnosticSeverity.Error) {
        this.range = range;
        this.message = message;
        this.severity = severity;
    }
}

class Location {
    constructor(uri, range) {
        this.uri = uri;
        this.range = range;
    }
}

class MarkdownString {
    constructor(value = '') {
        this.value = value;
    }

    appendText(text) {
        this.value += text.replace(/[\\`*_{}[\]()#+\-.!]/g, '\\$&');
        return this;
    }

    appendMarkdown(text) {
        this.value += text;
        return this;
    }

    appendCodeblock(code, language = '') {
        this.value += `\n\`\`\`${language}\n${code}\n\`\`\`\n`;
        return this;
    }
}

class TextEdit {
    constructor(range, newText) {
        this.range = range;
        this.newText = newText;
    }
}

// Only text edits: the server renames no files.
class WorkspaceEdit {
    constructor() {
        this.edits = new Map();  // uri text -> TextEdit[]
    }

    replace(uri, range, newText) {
        const key = uri.toString();
        if (!this.edits.has(key)) this.edits.set(key, []);
        this.edits.get(key).push(new TextEdit(range, newText));
    }

    set(uri, edits) {
        this.edits.set(uri.toString(), [...edits]);
    }

    entries() {
        return [...this.edits].map(([key, edits]) => [Uri.parse(key), edits]);
    }
}

class Hover {
    constructor(contents, range) {
        this.contents = Array.isArray(contents) ? contents : [contents];
        this.range = range;
    }
}

// Classes that the client extends when it loads; their features are never
// asked for by these tests.
class CodeAction {}
class CodeLens {}
class DocumentLink {}
class InlayHint {}
class CallHierarchyItem {}
class TypeHierarchyItem {}
class CompletionItem {}
class SymbolInformation {}

// The editor's state that a test sets up (settings, documents) and reads back
// (the output channel, the diagnostics shown).
const state = {
    settings: {},  // section -> { key: value }
    workspaceFolders: undefined,
    textDocuments: [],
    output: [],
    diagnostics: new Map(),  // uri text -> Diagnostic[]
    providers: {},  // kind ("hover", "definition", ...) -> { selector, provider }
    diagnosticsChanged: new EventEmitter(),
    onDidOpenTextDocument: new EventEmitter(),
    onDidCloseTextDocument: new EventEmitter(),
};

function getConfiguration(section) {
    const values = (section && state.settings[section]) || {};
    return {
        get(key, defaultValue) {
            return key in values ? values[key] : defaultValue;
        },
        has(key) {
            return key in values;
        },
    };
}

function createDiagnosticCollection(name) {
    const collection = {
        name,
        set(uri, diagnostics) {
            state.diagnostics.set(uri.toString(), diagnostics || []);
            state.diagnosticsChanged.fire(uri.toString());
        },
        delete(uri) {
            state.diagnostics.delete(uri.toString());
        },
        get(uri) {
            return state.diagnostics.get(uri.toString());
        },
        clear() {
            state.diagnostics.clear();
        },
        dispose() {},
    };
    return collection;
}

function createOutputChannel(name) {
    const record = (text) => state.output.push(text);
    return {
        name,
        append: record,
        appendLine: record,
        replace: record,
        clear() {},
        show() {},
        hide() {},
        dispose() {},
    };
}

// VS Code's score for a selector: 0 when the document does not match.
function match(selector, document) {
    const filters = Array.isArray(selector) ? selector : [selector];
    return filters.some((filter) => {
        if (typeof filter === 'string') return filter === document.languageId;
        return (!filter.language || filter.language === document.languageId)
            && (!filter.scheme || filter.scheme === document.uri.scheme)
            && !filter.pattern;
    }) ? 10 : 0;
}

const noEvent = () => new Disposable();
const register = () => new Disposable();
// A provider that the tests call as the editor would.
const keepProvider = (kind) => (selector, provider) => {
    state.providers[kind] = { selector, provider };
    return new Disposable(() => delete state.providers[kind]);
};

function createFileSystemWatcher(globPattern) {
    return {
        globPattern,
        onDidCreate: noEvent,
        onDidChange: noEvent,
        onDidDelete: noEvent,
        dispose() {},
    };
}

const workspace = strict('workspace', {
    getConfiguration,
    get workspaceFolders() {
        return state.workspaceFolders;
    },
    get textDocuments() {
        return state.textDocuments;
    },
    createFileSystemWatcher,
    onDidChangeConfiguration: noEvent,
    onDidChangeWorkspaceFolders: noEvent,
    onDidOpenTextDocument: state.onDidOpenTextDocument.event,
    onDidCloseTextDocument: state.onDidCloseTextDocument.event,
    onDidChangeTextDocument: noEvent,
    onWillSaveTextDocument: noEvent,
    onDidSaveTextDocument: noEvent,
    onDidCreateFiles: noEvent,
    onDidRenameFiles: noEvent,
    onDidDeleteFiles: noEvent,
    onWillCreateFiles: noEvent,
    onWillRenameFiles: noEvent,
    onWillDeleteFiles: noEvent,
    applyEdit: () => Promise.resolve(false),
});

const messages = () => Promise.resolve(undefined);
const window = strict('window', {
    createOutputChannel,
    showErrorMessage: (...args) => {
        state.output.push(`error message: ${args[0]}`);
        return messages();
    },
    showWarningMessage: messages,
    showInformationMessage: messages,
    activeTextEditor: undefined,
    visibleTextEditors: [],
    onDidChangeActiveTextEditor: noEvent,
    onDidChangeVisibleTextEditors: noEvent,
    tabGroups: { all: [], onDidChangeTabs: noEvent, onDidChangeTabGroups: noEvent },
});

const languages = strict('languages', {
    match,
    createDiagnosticCollection,
    registerHoverProvider: keepProvider('hover'),
    registerDefinitionProvider: keepProvider('definition'),
    registerReferenceProvider: keepProvider('references'),
    registerRenameProvider: keepProvider('rename'),
    registerDocumentSymbolProvider: register,
    registerWorkspaceSymbolProvider: register,
    registerCompletionItemProvider: register,
    registerSignatureHelpProvider: register,
    registerInlayHintsProvider: register,
    registerDocumentSemanticTokensProvider: register,
    registerDocumentRangeSemanticTokensProvider: register,
    registerDocumentHighlightProvider: register,
});

module.exports = strict('vscode', {
    state,
    version: '1.82.0',
    env: strict('env', { appName: 'vscode stub', language: 'en', machineId: 'stub', sessionId: 'stub' }),
    workspace,
    window,
    languages,
    commands: strict('commands', { registerCommand: register, executeCommand: messages }),
    Disposable,
    EventEmitter,
    Uri,
    CancellationError,
    CancellationTokenSource,
    Position,
    Range,
    Diagnostic,
    DiagnosticSeverity,
    Location,
    MarkdownString,
    Hover,
    TextEdit,
    WorkspaceEdit,
    DiagnosticTag,
    CodeActionKind,
    CodeAction,
    CodeLens,
    DocumentLink,
    InlayHint,
    CallHierarchyItem,
    TypeHierarchyItem,
    CompletionItem,
    SymbolInformation,
});

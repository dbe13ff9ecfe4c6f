'use strict';
// The server's answers as VS Code gets them: through the providers that
// vscode-languageclient registers for what the server announces, converted into
// the editor's own types. The fixture is editors/test/project.

const assert = require('node:assert/strict');
const path = require('node:path');
const { test } = require('node:test');

const { vscode, SERVER, PROJECT, session, openDocument, positionOf } = require('./editor_session');

const MAIN = path.join(PROJECT, 'main.asm');

// "file:line:start-end" of a Location, or of the editor's edit at `range`.
function place(uri, range) {
    return `${path.relative(PROJECT, uri.fsPath)}:${range.start.line}:${range.start.character}-${range.end.character}`;
}

test('definition, references, hover and rename reach the editor through the client', async (t) => {
    await session({ 'server.path': SERVER }, async () => {
        const main = openDocument(MAIN);
        const { token } = new vscode.CancellationTokenSource();
        const { providers } = vscode.state;
        const delay = positionOf(main, 'jal     delay', 'delay');

        // Each a subtest of its own: one feature's failure leaves the others checked.
        await t.test('definition of a label in the include', async () => {
            const found = await providers.definition.provider.provideDefinition(main, delay, token);
            assert.ok(found, 'no definition');
            // A Location, or a list of Locations or LocationLinks.
            const [target] = Array.isArray(found) ? found : [found];
            assert.equal(place(target.uri || target.targetUri, target.range || target.targetSelectionRange),
                'lib/video.inc:3:0-5');
        });

        await t.test('references of the label', async () => {
            const uses = await providers.references.provider.provideReferences(main, delay,
                { includeDeclaration: true }, token);
            assert.deepEqual(uses.map((use) => place(use.uri, use.range)).sort(),
                ['lib/video.inc:3:0-5', 'main.asm:8:16-21']);
        });

        await t.test('hover on a constant shows its value', async () => {
            const hover = await providers.hover.provider.provideHover(main,
                positionOf(main, 'la      t1', 'VI_BASE'), token);
            assert.ok(hover, 'no hover');
            const text = hover.contents.map((part) => (typeof part === 'string' ? part : part.value)).join('\n');
            assert.match(text, /a4400000|2755657728/i);
        });

        await t.test('rename of the label in both files', async () => {
            const { provider: renamer } = providers.rename;
            const renamed = await renamer.prepareRename(main, delay, token);
            assert.equal(place(main.uri, renamed.range || renamed), 'main.asm:8:16-21');
            const edit = await renamer.provideRenameEdits(main, delay, 'wait_a_while', token);
            const changes = edit.entries().flatMap(([uri, edits]) =>
                edits.map((change) => `${place(uri, change.range)} ${change.newText}`));
            assert.deepEqual(changes.sort(),
                ['lib/video.inc:3:0-5 wait_a_while', 'main.asm:8:16-21 wait_a_while']);
        });
    });
});

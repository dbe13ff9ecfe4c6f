#!/usr/bin/env node
// Applies the extension's problem matchers to captured output of vortel and
// vortel-lint the way VS Code does (each line against each single-line pattern)
// and compares the problems found with editors/test/problems.json.
//
// Usage: node problem_matchers.js <source tree>
'use strict';

const fs = require('fs');
const path = require('path');

const root = process.argv[2];
if (!root) {
    console.error('usage: problem_matchers.js <source tree>');
    process.exit(2);
}
const manifest = JSON.parse(fs.readFileSync(path.join(root, 'editors/vscode/package.json'), 'utf8'));
const captures = JSON.parse(fs.readFileSync(path.join(root, 'editors/test/problems.json'), 'utf8'));
const matchers = new Map(manifest.contributes.problemMatchers.map((m) => [m.name, m]));

// VS Code reads the severity group with Severity.fromValue and a few extra spellings.
function severityOf(text) {
    const value = text.toLowerCase();
    if (value === 'error' || value === 'e') return 'error';
    if (value === 'warning' || value === 'warn' || value === 'w') return 'warning';
    if (value === 'info' || value === 'i' || value === 'note' || value === 'hint') return 'info';
    return 'error';
}

function problemsFound(matcher, text) {
    const pattern = matcher.pattern;
    const regexp = new RegExp(pattern.regexp);
    const found = [];
    for (const line of text.split(/\r?\n/)) {
        const match = regexp.exec(line);
        if (!match) continue;
        const group = (index) => (index === undefined ? undefined : match[index]);
        found.push({
            file: group(pattern.file),
            line: Number(group(pattern.line)),
            column: group(pattern.column) === undefined ? null : Number(group(pattern.column)),
            severity: pattern.severity === undefined ? 'error' : severityOf(group(pattern.severity)),
            message: group(pattern.message),
            code: group(pattern.code) === undefined ? null : group(pattern.code),
        });
    }
    return found;
}

// What VS Code should show: a message without a file and a line has no place to go.
function problemsExpected(capture) {
    return capture.problems
        .filter((problem) => problem.file !== null && problem.line !== 0)
        .map((problem) => ({
            file: problem.file,
            line: problem.line,
            column: problem.column === undefined ? null : problem.column,
            severity: problem.severity === 'note' ? 'info' : problem.severity,
            message: problem.message,
            code: problem.code === undefined ? null : problem.code,
        }));
}

let failures = 0;
function fail(message) {
    console.log(`FAIL ${message}`);
    failures += 1;
}

for (const capture of captures) {
    const failuresBefore = failures;
    const text = fs.readFileSync(path.join(root, capture.output), 'latin1');
    if (!matchers.has(capture.tool)) {
        fail(`${capture.output}: no problem matcher named ${capture.tool}`);
        continue;
    }
    const expected = JSON.stringify(problemsExpected(capture), null, 1);
    const actual = JSON.stringify(problemsFound(matchers.get(capture.tool), text), null, 1);
    if (actual !== expected) fail(`${capture.tool} on ${capture.output}\nexpected: ${expected}\nactual:   ${actual}`);
    // The files must be found where the program ran, as fileLocation "autoDetect" looks for them.
    if (capture.directory !== null) {
        for (const problem of problemsExpected(capture)) {
            if (!fs.existsSync(path.join(root, capture.directory, problem.file)))
                fail(`${capture.output}: ${problem.file} does not exist in ${capture.directory}`);
        }
    }
    // A task may use both matchers: neither may pick up the other program's messages.
    for (const [name, matcher] of matchers) {
        if (name === capture.tool) continue;
        const stray = problemsFound(matcher, text);
        if (stray.length) fail(`${name} matches output of ${capture.tool} in ${capture.output}: ${JSON.stringify(stray)}`);
    }
    if (failures === failuresBefore) console.log(`ok ${capture.tool} on ${capture.output}`);
}
process.exit(failures ? 1 : 0);

#include "preprocessor/macro_expansion.h"

#include <algorithm>
#include <string>

#include "preprocessor/source_lines.h"
#include "symbols/stream_markers.h"
#include "symbols/symbol_table.h"

namespace vortel {

namespace {

struct Sweep {
    const MacroTable& table;
    SweepResult& result;
    TextReader& input;
    SweepOutput& output;
    bool first;
    Diagnostics& diagnostics;
    LineCounter counter;
    std::string fileName;
    bool skipping = false;  // inside the text of a macros-only include
    std::vector<std::optional<MacroMatch>> matches;  // per position of the current line
    ArgumentList arguments;                          // of the current invocation
    MacroObserver* observer = nullptr;
};

// Where the rewrite goes on after an invocation, or the failure it reported.
struct Invocation {
    int failure = 0;
    std::size_t next = 0;
};

void writeBody(const MacroDefinition& macro, const std::vector<std::string_view>& arguments,
               SweepOutput& output) {
    for (const BodyPiece& piece : macro.body) {
        switch (piece.kind) {
        case BodyPieceKind::Text: output.write(piece.text); break;
        case BodyPieceKind::LineBreak: output.write("\n"); break;
        case BodyPieceKind::Parameter: output.write(arguments[piece.parameter - 1]); break;
        }
    }
}

Invocation invoke(const MacroMatch& match, std::string_view line, Sweep& sweep) {
    ++sweep.result.expansions;
    const MacroDefinition& macro = sweep.table[match.entry];
    if (sweep.observer != nullptr)
        sweep.observer->onInvocation(macro, line, match.end - macro.name.size(), match.end,
                                     sweep.counter.lineNumber, sweep.fileName);
    if (macro.parameterCount == 0) {
        writeBody(macro, {}, sweep.output);
        return {0, match.end};
    }
    const auto report = [&](DiagnosticCode code) {
        return reportDiagnostic(sweep.diagnostics, code, sweep.counter.lineNumber, sweep.fileName,
                                line);
    };
    if (charAt(line, match.end) != '(') return {report(DIAG_MACRO_PARAMETER_COUNT), 0};
    ArgumentList& list = sweep.arguments;
    splitArguments(line, match.end + 1, list);
    if (list.arguments.size() != macro.parameterCount)
        return {report(DIAG_MACRO_PARAMETER_COUNT), 0};
    if (std::any_of(list.arguments.begin(), list.arguments.end(),
                    [](std::string_view argument) { return argument.empty(); })) {
        report(DIAG_EMPTY_MACRO_PARAMETER);
        return {1, 0};
    }
    writeBody(macro, list.arguments, sweep.output);
    return {0, list.end};
}

// The first position, blanks excepted, where some macro name starts.
std::optional<std::size_t> firstInvocation(const Sweep& sweep, std::string_view line) {
    for (std::size_t position = 0; position < line.size(); ++position)
        if (line[position] != ' ' && sweep.matches[position]) return position;
    return std::nullopt;
}

// Rewrites the line from `position`, where an invocation starts.
int rewriteLine(std::string_view line, std::size_t position, Sweep& sweep) {
    std::size_t literalStart = 0;
    while (position < line.size()) {
        const std::optional<MacroMatch> match =
            line[position] != ' ' ? sweep.matches[position] : std::nullopt;
        if (!match) {
            ++position;
            continue;
        }
        sweep.output.write(line.substr(literalStart, position - literalStart));
        const Invocation invocation = invoke(*match, line, sweep);
        if (invocation.failure != 0) return invocation.failure;
        position = literalStart = invocation.next;
    }
    sweep.output.write(line.substr(literalStart));
    return 0;
}

// `line` may point into the read buffer: nothing here reads further lines.
int handleTextLine(std::string_view line, Sweep& sweep) {
    if (sweep.skipping) return 0;
    if (!sweep.table.mayHoldName(line)) {
        sweep.output.writeLine(line);
        return 0;
    }
    sweep.table.firstMatches(line, sweep.matches);
    const auto start = firstInvocation(sweep, line);
    if (!start) {
        sweep.output.writeLine(line);
        return 0;
    }
    if (sweep.first) sweep.output.writeLine("#e");
    if (const int failure = rewriteLine(line, *start, sweep); failure != 0) return failure;
    sweep.output.write("\n");
    if (sweep.first) sweep.output.writeLine("#s");
    return 0;
}

// A definition and each of its continuation lines leave one empty line, so that
// the lines after them keep their numbers.
void blankDefinition(const std::string& line, Sweep& sweep) {
    sweep.output.writeLine("");
    std::string current = line;
    while (current.find('\\') != std::string::npos) {
        ++sweep.counter.lineNumber;
        sweep.input.readLine(current, CONTINUATION_READ_LIMIT);
        sweep.output.writeLine("");
    }
}

void handleHashLine(const std::string& line, Sweep& sweep) {
    const MarkerKind marker = classifyMarker(line);
    switch (marker) {
    case MarkerKind::Unknown:
        // Any other line starting with '#' is dropped.
        if (isDefinitionLine(line)) blankDefinition(line, sweep);
        return;
    case MarkerKind::Macros:
        sweep.skipping = true;
        if (sweep.first) {
            sweep.output.writeLine(line);
            sweep.result.copiedMacrosMarker = true;
        }
        return;
    case MarkerKind::File: sweep.skipping = false; break;
    default: break;
    }
    applyMarker(marker, line, sweep.counter, sweep.fileName);
    sweep.output.writeLine(line);
}

}  // namespace

ArgumentList splitArguments(std::string_view line, std::size_t start) {
    ArgumentList list;
    splitArguments(line, start, list);
    return list;
}

void splitArguments(std::string_view line, std::size_t start, ArgumentList& list) {
    list.arguments.clear();
    std::size_t depth = 1;
    std::size_t argumentStart = start;
    for (std::size_t position = start; position < line.size(); ++position) {
        const char c = line[position];
        if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            list.arguments.push_back(line.substr(argumentStart, position - argumentStart));
            list.end = position + 1;
            return;
        } else if (c == ',' && depth == 1) {
            list.arguments.push_back(line.substr(argumentStart, position - argumentStart));
            argumentStart = position + 1;
        }
    }
    list.arguments.push_back(line.substr(std::min(argumentStart, line.size())));
    list.end = line.size();
}

int expandMacros(const MacroTable& table, SweepResult& result, TextReader& input,
                 SweepOutput& output, bool firstSweep, Diagnostics& diagnostics,
                 MacroObserver* observer) {
    Sweep sweep{table, result, input, output, firstSweep, diagnostics, {}, {}, false, {}, {},
                observer};
    std::string scratch;
    std::string hashLine;
    while (!input.atEnd()) {
        sweep.counter.beforeLine();
        // The read that meets the end yields an empty line, which is copied too.
        const std::string_view line = input.readLineView(scratch, LINE_READ_LIMIT);
        if (line.empty()) {
            if (!sweep.skipping) output.writeLine("");
        } else if (line[0] == '#') {
            // A definition reads its continuation lines, which may refill the buffer.
            hashLine.assign(line);
            handleHashLine(hashLine, sweep);
        } else if (const int failure = handleTextLine(line, sweep); failure != 0) {
            return failure;
        }
        if (output.overLimit()) {
            reportDiagnostic(diagnostics, DIAG_ENDLESS_MACRO, 0, {}, std::nullopt);
            return 1;
        }
    }
    return 0;
}

}  // namespace vortel

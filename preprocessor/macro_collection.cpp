/*
 * Reads the flattened stream once, keeping the file name and line number from its "#f" and "#l"
 * markers, and turns each definition line into a MacroDefinition added to the table. collectMacros
 * passes over every line not starting with '#'. collectDefinition parses the header, refuses a
 * malformed, duplicate or empty-parameter definition, then reads continuation lines for as long as
 * the body ends in a backslash. The observer sees each definition just before it enters the table;
 * warnNestedMacroNames is meant to run on the finished table.
 */
#include "preprocessor/macro_collection.h"

#include <string>

#include "preprocessor/macro_definition.h"
#include "preprocessor/source_lines.h"
#include "symbols/stream_markers.h"
#include "symbols/symbol_table.h"

namespace vortel {

namespace {

// Shared by reference with collectDefinition, so continuation lines it reads advance the same
// count the main loop goes on from.
struct CollectionPosition {
    std::uint32_t lineNumber = 0;
    std::string fileName;
};

int collectDefinition(const std::string& line, CollectionPosition& at, TextReader& input,
                      MacroTable& table, Diagnostics& diagnostics, MacroObserver* observer) {
    const DefinitionHeader header = parseDefinitionHeader(line);
    if (header.malformed)
        return reportDiagnostic(diagnostics, DIAG_ILLEGAL_DIRECTIVE, at.lineNumber, at.fileName,
                                line);
    if (table.contains(header.name))
        return reportDiagnostic(diagnostics, DIAG_SYMBOL_ALREADY_DEFINED, at.lineNumber,
                                at.fileName, line);
    if (hasEmptyParameter(header)) {
        reportDiagnostic(diagnostics, DIAG_EMPTY_MACRO_PARAMETER, at.lineNumber, at.fileName, line);
        return 1;
    }

    // Kept because at.lineNumber moves on over the continuation lines; the observer is told the
    // line where the definition began.
    const std::uint32_t firstLine = at.lineNumber;
    MacroDefinition definition;
    definition.name = header.name;
    if (header.hasParameterList)
        definition.parameterCount = static_cast<std::uint16_t>(header.parameters.size());
    bool continued = appendBodyLine(std::string_view(line).substr(header.bodyStart),
                                    header.parameters, definition.body);
    std::string continuation;
    while (continued) {
        ++at.lineNumber;
        // At the end of the file this read yields an empty line, which appends nothing and so ends
        // the loop.
        input.readLine(continuation, CONTINUATION_READ_LIMIT);
        if (continuation.size() > CONTINUATION_LINE_LIMIT)
            return reportDiagnostic(diagnostics, DIAG_LINE_TOO_LONG, at.lineNumber, at.fileName,
                                    std::nullopt);
        continued = appendBodyLine(continuation, header.parameters, definition.body);
    }
    if (observer != nullptr)
        observer->onDefinition(header, definition, line, firstLine, at.fileName);
    // Added only once the whole body is read; the contains check above keeps each name in the
    // table once.
    table.add(std::move(definition));
    return 0;
}

}  // namespace

int collectMacros(MacroTable& table, TextReader& input, Diagnostics& diagnostics,
                  MacroObserver* observer) {
    CollectionPosition at;
    std::string scratch;
    std::string line;
    while (!input.atEnd()) {
        ++at.lineNumber;
        const std::string_view view = input.readLineView(scratch, LINE_READ_LIMIT);
        // Text lines matter only for line counting here.
        if (charAt(view, 0) != '#') continue;
        // Kept whole: a definition reads its continuation lines, which may refill the buffer.
        line.assign(view);
        const MarkerKind marker = classifyMarker(line);
        if (marker == MarkerKind::File) {
            at.fileName.assign(markerText(line));
        } else if (marker == MarkerKind::Line) {
            at.lineNumber = markerNumber(line);
        } else if (isDefinitionLine(line)) {
            if (const int result = collectDefinition(line, at, input, table, diagnostics, observer);
                result != 0)
                return result;
        }
    }
    return 0;
}

void warnNestedMacroNames(const MacroTable& table, Diagnostics& diagnostics) {
    for (std::uint32_t entry = 0; entry < table.size(); ++entry)
        if (table.nameContainsOtherName(entry))
            reportDiagnostic(diagnostics, DIAG_NESTED_MACRO_NAME, 0, {}, table[entry].name);
}

}  // namespace vortel

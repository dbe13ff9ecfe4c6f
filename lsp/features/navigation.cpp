// Going to a name's definition, finding its uses, renaming it, and the
// outline of names a document or the workspace defines.
//
// A macro's uses are where the first expansion sweep would call it in the
// source text (name_scan.h): exact case, also inside longer words and in
// strings, never in comments; the bodies of definitions count, as later sweeps
// expand them. The calls the analysis recorded are added where the source
// holds the name at their column (the same calls, unless a file changed under
// the analysis). A symbol's uses are the words equal to it in any case that
// stand where an expression is read: not inside a macro call, not a
// mnemonic, not a register an extension's slot wants.
//
// The outline's kinds: labels are functions (what code jumps to), equ and
// equne constants, equr variables (a register under another name), macros
// operators (text the preprocessor replaces).

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "lsp/features/name_scan.h"
#include "lsp/features/rename_rules.h"
#include "lsp/features/requests.h"
#include "lsp/features/workspace.h"

namespace vortel::lsp {

namespace {

// LSP SymbolKind values.
constexpr int SYMBOL_KIND_FUNCTION = 12;  // labels: what code jumps and calls to
constexpr int SYMBOL_KIND_VARIABLE = 13;  // equr: a register under another name
constexpr int SYMBOL_KIND_CONSTANT = 14;  // equ, equne
constexpr int SYMBOL_KIND_OPERATOR = 25;  // macros: text the preprocessor replaces

using analysis::MacroFact;
using analysis::SymbolFact;
using analysis::SymbolOrigin;

// Wraps a name in single quotes for the messages this file builds, e.g. foo becomes 'foo'.
std::string inQuotes(std::string_view name) {
    std::string text = "'";
    text += name;
    text += "'";
    return text;
}

// "Cannot rename 'name': why." Built by appending: GCC's -Wrestrict misfires
// on a literal added to a string.
std::string refusal(const std::string& why, std::string_view name = {}) {
    std::string text = "Cannot rename";
    // With no name the message reads "Cannot rename: why.", which is what prepareRename and a
    // failed target lookup in rename send, since neither has a name to show.
    if (!name.empty()) {
        text += " ";
        text += inQuotes(name);
    }
    text += ": ";
    text += why;
    text += ".";
    return text;
}

// Offsets come in as bytes into the line and go out as LSP characters: each is the UTF-16 length
// of the line's prefix up to it. For example, on the line "é x", byte offset 3 (the x) becomes
// character 2, because "é" takes two bytes but one UTF-16 unit.
Json rangeJson(std::string_view lineText, std::uint32_t line, std::uint32_t start,
               std::uint32_t end) {
    return {{"start", {{"line", line}, {"character", utf16Length(lineText.substr(0, start))}}},
            {"end", {{"line", line}, {"character", utf16Length(lineText.substr(0, end))}}}};
}

Json locationJson(const std::string& path, Json range) {
    return {{"uri", uriFromPath(path)}, {"range", std::move(range)}};
}

// The instruction set the passes used for a 0-based line of a file. linesAt takes the 1-based line
// number, hence line + 1. Cpu is the answer when the document is not one of the program's files or
// no line record exists, and the first record wins when there are several.
InstructionSet setOfLine(const ProgramView& program, std::optional<std::uint32_t> file,
                         std::uint32_t line) {
    if (!file) return InstructionSet::Cpu;
    const auto lines = program.linesAt(*file, line + 1);
    return lines.empty() ? InstructionSet::Cpu : lines.front()->set;
}

// The thing a request points at.
struct Target {
    // Chooses which of `symbol` and `macro` holds the target; the other is left at its default and
    // must not be read.
    bool isMacro = false;
    const SymbolFact* symbol = nullptr;
    std::uint32_t macro = 0;  // index into the program's macros
    // The line and the byte span [start, end) are in the request's own text, so prepareRename can
    // show the name as the document spells it.
    std::uint32_t line = 0;   // where it was pointed at, in the request's text
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// A request position turned into a 0-based line and a byte offset within that line.
struct Cursor {
    std::uint32_t line = 0;
    std::uint32_t offset = 0;  // bytes
};

// Throws INVALID_PARAMS when the position is absent, not integral or negative. A line past the end
// of the text is not an error and gives no cursor. The character is clamped to UINT32_MAX before
// narrowing, then mapped from UTF-16 units to a byte offset by byteOffsetOfColumn.
std::optional<Cursor> cursorOf(const DocumentRequest& request) {
    const Json& position = request.params.value("position", Json());
    if (!position.is_object()) throw RequestError(INVALID_PARAMS, "position is missing");
    const Json& lineJson = position.value("line", Json());
    const Json& characterJson = position.value("character", Json());
    if (!lineJson.is_number_integer() || !characterJson.is_number_integer())
        throw RequestError(INVALID_PARAMS, "position is not valid");
    const auto line = lineJson.get<std::int64_t>();
    const auto character = characterJson.get<std::int64_t>();
    if (line < 0 || character < 0) throw RequestError(INVALID_PARAMS, "position is not valid");
    if (line >= request.text.lineCount()) return std::nullopt;
    const auto index = static_cast<std::uint32_t>(line);
    return Cursor{index, byteOffsetOfColumn(request.text.line(index),
                                            static_cast<std::uint32_t>(std::min<std::int64_t>(
                                                character, UINT32_MAX)))};
}

// What the cursor is on: a macro call or definition, or a word naming a
// symbol; nothing, with the reason in `why`.
std::optional<Target> targetAt(const DocumentRequest& request, std::string& why) {
    if (request.program == nullptr) {
        why = "the document belongs to no program";
        return std::nullopt;
    }
    const ProgramView& program = *request.program;
    const auto cursor = cursorOf(request);
    if (!cursor) {
        why = "there is no name here";
        return std::nullopt;
    }
    // Tokens of the whole text: a string left open carries to later lines.
    const auto& tokens = tokenizeText(request.text);
    const std::string_view line = request.text.line(cursor->line);
    const auto& lineTokens = tokens[cursor->line];
    // Built on every request from the program's macro table; its indices are the ones
    // MacroSpan.macro and Target.macro hold.
    const MacroIndex macros(program.facts().macros);
    const LineNames names = namesOfLine(line, lineTokens, macros,
                                        setOfLine(program, program.fileIndex(request.path),
                                                  cursor->line));
    // The token under the cursor, or null between tokens; it is used both for the macro "touching"
    // test and for the word lookup below.
    const Token* token = tokenAt(lineTokens, cursor->offset);
    // Macro spans are tried before words, so a macro call inside a longer word takes the cursor
    // even where that word also names a symbol.
    for (const MacroSpan& span : names.macros) {
        const bool inside = span.start <= cursor->offset && cursor->offset < span.end;
        // A cursor resting exactly on a span's start or just past its end still selects it, but
        // only when the cursor is on a token that overlaps the span. For a span 4..7 and a cursor
        // at offset 7 inside a token 2..9, the macro is chosen.
        const bool touching = token != nullptr && token->start < span.end && span.start < token->end &&
                              (span.end == cursor->offset || span.start == cursor->offset);
        if (inside || touching)
            return Target{true, nullptr, span.macro, cursor->line, span.start, span.end};
    }
    if (token == nullptr || token->kind != TokenKind::Name) {
        why = "there is no name here";
        return std::nullopt;
    }
    const std::string_view word = line.substr(token->start, token->end - token->start);
    // The word counts only when name scanning put a name span at this token's start, so a
    // mnemonic, a register or a word inside a macro call is not looked up as a symbol.
    for (const NameSpan& span : names.names) {
        if (span.start != token->start) continue;
        if (const SymbolFact* symbol = program.symbol(word))
            return Target{false, symbol, 0, cursor->line, span.start, span.end};
    }
    // The reasons are tried in order: mnemonic or directive first, then a register kind, then an
    // unknown name.
    if (names.mnemonic && names.mnemonic->start == token->start) {
        why = inQuotes(word) + " is a mnemonic or directive, not a name of the program";
    } else if (const std::string kind = registerKindOf(word); !kind.empty()) {
        why = inQuotes(word) + " is " + kind + ", not a name of the program";
    } else {
        why = inQuotes(word) + " is not a symbol or macro of the program";
    }
    return std::nullopt;
}

// The program's spelling of the target's name: the macro table entry or the symbol fact. rename
// compares the new name against this.
std::string nameOf(const ProgramView& program, const Target& target) {
    return target.isMacro ? program.facts().macros[target.macro].name : target.symbol->name;
}

struct Occurrence {
    std::uint32_t file = 0;
    std::uint32_t line = 0;  // 0-based
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // Set only for the defining occurrence; references leaves it out unless includeDeclaration is
    // set.
    bool declaration = false;
};

// Every place the program's files name the target, in file and line order.
std::vector<Occurrence> occurrencesOf(const ProgramView& program, const Target& target) {
    std::vector<Occurrence> found;
    const MacroIndex macros(program.facts().macros);
    const auto& files = program.files();
    for (std::uint32_t file = 0; file < files.size(); ++file) {
        // Files with an empty path cannot be given a location, so their text is not scanned.
        if (files[file].path.empty()) continue;
        const SourceText& text = files[file].text;
        // The whole text is tokenized so that quote state carries across lines, as it does in
        // targetAt.
        const auto& tokens = tokenizeText(text);
        for (std::uint32_t line = 0; line < text.lineCount(); ++line) {
            const std::string_view lineText = text.line(line);
            const LineNames names =
                namesOfLine(lineText, tokens[line], macros, setOfLine(program, file, line));
            // For a macro the scanner's spans are compared by table index, not by text. A
            // "#define" name span arrives with definition set, which marks the declaration.
            if (target.isMacro) {
                for (const MacroSpan& span : names.macros)
                    if (span.macro == target.macro)
                        found.push_back({file, line, span.start, span.end, span.definition});
                continue;
            }
            for (const NameSpan& span : names.names) {
                // Symbol words are compared in folded form against the symbol's recorded name, so
                // any case of the word matches.
                if (foldedName(lineText.substr(span.start, span.end - span.start)) !=
                    target.symbol->name)
                    continue;
                // Only the column-0 name on the symbol's own recorded line is its declaration; the
                // symbol line is 1-based, hence line + 1. Any other column-0 use of the name stays
                // a plain use.
                const bool declaration = span.definition && file == target.symbol->file &&
                                         line + 1 == target.symbol->line;
                found.push_back({file, line, span.start, span.end, declaration});
            }
        }
    }
    // The recorded calls add places the scan may not see. Each call is kept only if the current
    // text still has the exact name at that column.
    if (target.isMacro) {
        // The calls the sweeps saw, where the source holds them at that column.
        const std::string& name = program.facts().macros[target.macro].name;
        for (const analysis::MacroCall& call : program.facts().macroCalls) {
            // A call whose file index is out of range, or whose line is 0, has no place in the
            // text and is skipped.
            if (call.macro != target.macro || call.file >= files.size() || call.line == 0) continue;
            const std::string_view lineText = files[call.file].text.line(call.line - 1);
            // call.column greater than the line's length would make substr throw, so that case is
            // rejected before the comparison.
            if (files[call.file].path.empty() || call.column > lineText.size() ||
                lineText.substr(call.column, name.size()) != name)
                continue;
            const auto end = static_cast<std::uint32_t>(call.column + name.size());
            found.push_back({call.file, call.line - 1, call.column, end, false});
        }
    }
    // Sorting by file, line and start lets unique collapse a scanned span and a recorded call at
    // the same place into one occurrence.
    std::sort(found.begin(), found.end(), [](const Occurrence& a, const Occurrence& b) {
        return std::tie(a.file, a.line, a.start) < std::tie(b.file, b.line, b.start);
    });
    // Entries count as equal on file, line and start alone; the first kept after the sort is the
    // one reported.
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Occurrence& a, const Occurrence& b) {
                                return a.file == b.file && a.line == b.line && a.start == b.start;
                            }),
                found.end());
    return found;
}

// Location of an occurrence, with its byte span converted to UTF-16 characters on its own line.
Json occurrenceLocation(const ProgramView& program, const Occurrence& occurrence) {
    const ProgramFile& file = program.files()[occurrence.file];
    return locationJson(file.path, rangeJson(file.text.line(occurrence.line), occurrence.line,
                                             occurrence.start, occurrence.end));
}

// The defining word of line `line` (1-based) of `file`: the name in column 0
// for a symbol, the name after "#define" for a macro; the line when the word
// is not there (a name defined by a macro's expansion).
struct DefinitionPlace {
    // Holds the file's path; `line` is 0-based, and [start, end) is a byte span on that line.
    std::string path;
    std::uint32_t line = 0;  // 0-based
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // The name as the source spells it when the word was found; otherwise the program's recorded
    // name.
    std::string written;
    // A view into the program's file text; it is valid only while that ProgramView lives.
    std::string_view lineText;
};

std::optional<DefinitionPlace> symbolPlace(const ProgramView& program, const SymbolFact& symbol) {
    if (symbol.file >= program.files().size() || symbol.line == 0) return std::nullopt;
    const ProgramFile& file = program.files()[symbol.file];
    if (file.path.empty()) return std::nullopt;
    DefinitionPlace place{file.path, symbol.line - 1, 0, 0, symbol.name, file.text.line(symbol.line - 1)};
    QuoteState quotes;
    for (const Token& token : tokenizeLine(place.lineText, quotes)) {
        if (token.kind != TokenKind::Name) continue;
        const std::string_view word = place.lineText.substr(token.start, token.end - token.start);
        if (foldedName(word) != symbol.name) continue;
        place.start = token.start;
        place.end = token.end;
        place.written = std::string(word);
        return place;
    }
    place.end = static_cast<std::uint32_t>(place.lineText.size());
    return place;
}

// Looks for the macro's exact name from byte 7, the length of "#define", but only on a definition
// line. Any other line, or a line where the name is absent, yields the whole line as the range.
std::optional<DefinitionPlace> macroPlace(const ProgramView& program, const MacroFact& macro) {
    if (macro.file >= program.files().size() || macro.line == 0) return std::nullopt;
    const ProgramFile& file = program.files()[macro.file];
    if (file.path.empty()) return std::nullopt;
    DefinitionPlace place{file.path, macro.line - 1, 0, 0, macro.name, file.text.line(macro.line - 1)};
    const std::size_t at = isDefinitionLine(place.lineText) ? place.lineText.find(macro.name, 7)
                                                              : std::string_view::npos;
    if (at == std::string_view::npos) {
        place.end = static_cast<std::uint32_t>(place.lineText.size());
    } else {
        place.start = static_cast<std::uint32_t>(at);
        place.end = static_cast<std::uint32_t>(at + macro.name.size());
    }
    return place;
}

// Location of a definition place, converted to UTF-16 characters on its line.
Json placeLocation(const DefinitionPlace& place) {
    return locationJson(place.path, rangeJson(place.lineText, place.line, place.start, place.end));
}

// The file an include line names, as the program opened it; beside the
// document when the program did not.
Json includeLocation(const DocumentRequest& request, const std::string& name) {
    // The program's own resolution of the included name is preferred. Without it, a relative name
    // is resolved against the document's directory and must be an existing regular file. The
    // error_code overload keeps a filesystem failure from throwing and returns null instead.
    std::optional<std::string> path;
    if (request.program != nullptr) path = request.program->pathOfName(name);
    if (!path) {
        std::error_code error;
        const std::filesystem::path written(name);
        const std::filesystem::path candidate =
            written.is_absolute() ? written : std::filesystem::path(request.path).parent_path() / written;
        if (!std::filesystem::is_regular_file(candidate, error)) return nullptr;
        path = candidate.lexically_normal().string();
    }
    // The location is an empty range at the very start of the file.
    const Json start{{"line", 0}, {"character", 0}};
    return locationJson(*path, {{"start", start}, {"end", start}});
}

// Why the program's text keeps `newName` from naming the renamed macro: a
// place where it would be found after the rename that is not a renamed call.
std::string whyNotNewMacroName(const ProgramView& program, const Target& target,
                               const std::string& newName) {
    // Rebuilds each code line as it would read after the rename and then searches it for newName.
    // Any hit that is not one of the inserted copies would be a new macro call. For example,
    // renaming AB to CD on the line "AB xCD" gives "CD xCD" with a copy placed at 0; the hit at 4
    // refuses the rename.
    const MacroIndex macros(program.facts().macros);
    const auto& files = program.files();
    for (std::uint32_t file = 0; file < files.size(); ++file) {
        if (files[file].path.empty()) continue;
        const SourceText& text = files[file].text;
        const auto& tokens = tokenizeText(text);
        for (std::uint32_t line = 0; line < text.lineCount(); ++line) {
            const std::string_view lineText = text.line(line);
            // Preprocessor lines other than "#define" are not searched; definition lines are
            // searched, since their bodies are expanded later.
            if (!lineText.empty() && lineText[0] == '#' && !isDefinitionLine(lineText)) continue;
            // Text after the code's end, such as a comment, is left out of the rebuilt line, so a
            // name that appears only in a comment never blocks the rename.
            const std::uint32_t end = codeEnd(lineText, tokens[line]);
            const LineNames names =
                namesOfLine(lineText, tokens[line], macros, setOfLine(program, file, line));
            // The code as it reads after the rename, and where the new name went.
            std::string renamed;
            std::set<std::size_t> placed;
            std::uint32_t at = 0;
            // Spans come in line order, so the text between them is copied in order. `placed`
            // records the offset of each inserted copy in the rebuilt line.
            for (const MacroSpan& span : names.macros) {
                if (span.macro != target.macro) continue;
                renamed.append(lineText.substr(at, span.start - at));
                placed.insert(renamed.size());
                renamed += newName;
                at = span.end;
            }
            renamed.append(lineText.substr(at, end - at));
            // Stepping by found + 1 also checks overlapping matches, such as "aa" inside "aaa".
            for (std::size_t found = renamed.find(newName); found != std::string::npos;
                 found = renamed.find(newName, found + 1)) {
                if (placed.count(found) != 0) continue;
                std::string why = inQuotes(newName);
                why += " would be found as a macro call inside the text of ";
                why += std::filesystem::path(files[file].path).filename().string();
                why += " line ";
                why += std::to_string(line + 1);
                return why;
            }
        }
    }
    return {};
}

// Why `newName` cannot replace the target's name in this program; empty when it can.
std::string whyRefused(const ProgramView& program, const Target& target,
                       const std::string& newName) {
    // Checks run in order and the first reason wins: a valid name, then clashes with symbols, then
    // with macros, then with macro names contained in the new name, then, for macro targets, the
    // text scan.
    if (std::string why = whyNotAName(newName); !why.empty()) return why;
    const auto& macros = program.facts().macros;
    const std::string folded = foldedName(newName);
    // A symbol target may take a name that resolves to itself, such as the same name in another
    // case; a macro target may not take any symbol's name.
    if (const SymbolFact* symbol = program.symbol(newName);
        symbol != nullptr && (target.isMacro || symbol != target.symbol))
        return inQuotes(newName) + " is already the name of the symbol " + inQuotes(symbol->name);
    // Clashes with other macros are judged on folded names, so a new name that differs from a
    // macro's name only in case is refused.
    for (std::uint32_t i = 0; i < macros.size(); ++i) {
        if (target.isMacro && i == target.macro) continue;
        if (foldedName(macros[i].name) == folded)
            return inQuotes(newName) + " is already the name of the macro " + inQuotes(macros[i].name);
    }
    // A macro replaces its name inside any word: the new name would be cut up.
    for (std::uint32_t i = 0; i < macros.size(); ++i) {
        if (target.isMacro && i == target.macro) continue;
        if (!macros[i].name.empty() && newName.find(macros[i].name) != std::string::npos)
            return inQuotes(newName) + " contains the name of the macro " + inQuotes(macros[i].name);
    }
    if (target.isMacro) return whyNotNewMacroName(program, target, newName);
    return {};
}

// Labels map to functions and equr to variables; every other origin, equ and equne included,
// becomes a constant.
int symbolKind(SymbolOrigin origin) {
    switch (origin) {
        case SymbolOrigin::Label: return SYMBOL_KIND_FUNCTION;
        case SymbolOrigin::Equr: return SYMBOL_KIND_VARIABLE;
        default: return SYMBOL_KIND_CONSTANT;
    }
}

// The full range covers the whole line, while the selection range covers just the name.
Json documentSymbolJson(const std::string& name, int kind, std::string_view lineText,
                        std::uint32_t line, std::uint32_t start, std::uint32_t end) {
    return {{"name", name},
            {"kind", kind},
            {"range", rangeJson(lineText, line, 0, static_cast<std::uint32_t>(lineText.size()))},
            {"selectionRange", rangeJson(lineText, line, start, end)}};
}

// The outline of a document no program reads: its column-0 names and its
// definitions, as the text alone tells.
Json documentSymbolsOfText(const SourceText& text) {
    Json symbols = Json::array();
    const auto& tokens = tokenizeText(text);
    for (std::uint32_t line = 0; line < text.lineCount(); ++line) {
        const std::string_view lineText = text.line(line);
        const auto& words = tokens[line];
        if (isDefinitionLine(lineText)) {
            // Byte 8 is just past "#define " and its space; any further spaces are skipped, and
            // the name stops at a space or at '(' for a macro with parameters.
            std::size_t start = 8;
            while (start < lineText.size() && lineText[start] == ' ') ++start;
            std::size_t end = start;
            while (end < lineText.size() && lineText[end] != ' ' && lineText[end] != '(') ++end;
            if (end > start)
                symbols.push_back(documentSymbolJson(
                    std::string(lineText.substr(start, end - start)), SYMBOL_KIND_OPERATOR, lineText,
                    line, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)));
            continue;
        }
        // Only lines whose first token is a Name in column 0 define a symbol here; other
        // preprocessor lines and indented lines are skipped.
        if (lineText.empty() || lineText[0] == '#' || words.empty() || words[0].start != 0 ||
            words[0].kind != TokenKind::Name)
            continue;
        int kind = SYMBOL_KIND_FUNCTION;
        // The kind is decided by the first Name token after the defined name. For example, "size
        // equ 4" gives a constant, "r equr d0" a variable, and "loop move d0" a function.
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (words[i].kind != TokenKind::Name) continue;
            const std::string next =
                foldedName(lineText.substr(words[i].start, words[i].end - words[i].start));
            if (next == "equ" || next == "equne") kind = SYMBOL_KIND_CONSTANT;
            if (next == "equr") kind = SYMBOL_KIND_VARIABLE;
            break;
        }
        symbols.push_back(documentSymbolJson(std::string(lineText.substr(0, words[0].end)), kind,
                                             lineText, line, 0, words[0].end));
    }
    return symbols;
}

// An empty query matches every name.
bool containsFolded(const std::string& name, const std::string& foldedQuery) {
    return foldedName(name).find(foldedQuery) != std::string::npos;
}

}  // namespace

Json definition(const DocumentRequest& request) {
    const auto cursor = cursorOf(request);
    if (!cursor) return nullptr;
    // An include line is handled before any name lookup, so it resolves even when the document
    // belongs to no program.
    if (const auto name = includedName(request.text.line(cursor->line)))
        return includeLocation(request, *name);
    std::string why;
    const auto target = targetAt(request, why);
    // The refusal reason is dropped here, because a definition request without a target simply
    // answers null.
    if (!target) return nullptr;
    const ProgramView& program = *request.program;
    const auto place = target->isMacro ? macroPlace(program, program.facts().macros[target->macro])
                                       : symbolPlace(program, *target->symbol);
    if (!place) return nullptr;
    return placeLocation(*place);
}

Json references(const DocumentRequest& request) {
    std::string why;
    const auto target = targetAt(request, why);
    if (!target) return nullptr;
    // The declaration is left out unless the client asks for it with context.includeDeclaration.
    const bool withDeclaration =
        request.params.value("/context/includeDeclaration"_json_pointer, false);
    Json locations = Json::array();
    for (const Occurrence& occurrence : occurrencesOf(*request.program, *target))
        if (withDeclaration || !occurrence.declaration)
            locations.push_back(occurrenceLocation(*request.program, occurrence));
    return locations;
}

Json prepareRename(const DocumentRequest& request) {
    std::string why;
    const auto target = targetAt(request, why);
    // prepareRename refuses with the reason targetAt gave, so the client can show why the name
    // cannot be renamed.
    if (!target) throw RequestError(REQUEST_FAILED, refusal(why));
    const std::string_view line = request.text.line(target->line);
    // The range and the placeholder are taken from the request's text, so the placeholder keeps
    // the case the document uses.
    return {{"range", rangeJson(line, target->line, target->start, target->end)},
            {"placeholder", std::string(line.substr(target->start, target->end - target->start))}};
}

Json rename(const DocumentRequest& request) {
    std::string why;
    const auto target = targetAt(request, why);
    if (!target) throw RequestError(REQUEST_FAILED, refusal(why));
    const Json& newNameJson = request.params.value("newName", Json());
    if (!newNameJson.is_string()) throw RequestError(INVALID_PARAMS, "newName is missing");
    const std::string newName = newNameJson.get<std::string>();
    const ProgramView& program = *request.program;
    const std::string oldName = nameOf(program, *target);
    // Renaming a name to itself skips every check and still returns edits, each replacing an
    // occurrence with the same name.
    if (newName != oldName) {
        why = whyRefused(program, *target, newName);
        if (!why.empty())
            throw RequestError(REQUEST_FAILED, refusal(why, oldName));
    }
    Json changes = Json::object();
    for (const Occurrence& occurrence : occurrencesOf(program, *target)) {
        Json location = occurrenceLocation(program, occurrence);
        // Edits are grouped by the URI each occurrence maps to, starting a new array the first
        // time a URI is seen.
        Json& edits = changes[location["uri"].get<std::string>()];
        if (edits.is_null()) edits = Json::array();
        edits.push_back({{"range", std::move(location["range"])}, {"newText", newName}});
    }
    return {{"changes", std::move(changes)}};
}

Json documentSymbols(const DocumentRequest& request) {
    const auto index =
        request.program != nullptr ? request.program->fileIndex(request.path) : std::nullopt;
    // When the document is not a file of its program, or has no program, the outline is built from
    // the text alone.
    if (!index) return documentSymbolsOfText(request.text);
    const ProgramView& program = *request.program;
    // Ordered by line, then by name, as an outline reads.
    std::map<std::pair<std::uint32_t, std::string>, Json> byLine;
    for (const SymbolFact& symbol : program.facts().symbols) {
        if (symbol.file != *index) continue;
        if (const auto place = symbolPlace(program, symbol))
            byLine.emplace(std::pair(place->line, place->written),
                           documentSymbolJson(place->written, symbolKind(symbol.origin),
                                              place->lineText, place->line, place->start,
                                              place->end));
    }
    for (const MacroFact& macro : program.facts().macros) {
        if (macro.file != *index) continue;
        if (const auto place = macroPlace(program, macro))
            byLine.emplace(std::pair(place->line, place->written),
                           documentSymbolJson(place->written, SYMBOL_KIND_OPERATOR, place->lineText,
                                              place->line, place->start, place->end));
    }
    Json symbols = Json::array();
    for (auto& [key, symbol] : byLine) symbols.push_back(std::move(symbol));
    return symbols;
}

Json workspaceSymbols(const std::vector<std::shared_ptr<const ProgramView>>& programs,
                      const Json& params) {
    // The query is folded once here, and each name is folded as it is tested.
    const std::string query = foldedName(params.value("query", std::string()));
    Json found = Json::array();
    // A file included by several programs defines its names once.
    std::set<std::tuple<std::string, std::uint32_t, std::uint32_t>> seen;
    const auto add = [&](const DefinitionPlace& place, int kind) {
        // Places are keyed by path, line and start, so a definition reached through several
        // programs is listed once; the first program's kind is the one kept.
        if (!seen.emplace(place.path, place.line, place.start).second) return;
        found.push_back({{"name", place.written},
                         {"kind", kind},
                         {"location", placeLocation(place)},
                         {"containerName", std::filesystem::path(place.path).filename().string()}});
    };
    for (const auto& program : programs) {
        if (!program) continue;
        for (const SymbolFact& symbol : program->facts().symbols)
            if (containsFolded(symbol.name, query))
                if (const auto place = symbolPlace(*program, symbol))
                    add(*place, symbolKind(symbol.origin));
        for (const MacroFact& macro : program->facts().macros)
            if (containsFolded(macro.name, query))
                if (const auto place = macroPlace(*program, macro)) add(*place, SYMBOL_KIND_OPERATOR);
    }
    return found;
}

}  // namespace vortel::lsp

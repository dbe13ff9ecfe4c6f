/*
 * Finds, in one source line, the spans an editor treats as names: macro calls, a macro's defined
 * name, a column-0 label, the statement word and operand names. namesOfLine cuts the line at its
 * comment; a '#' line is read only when it is a #define, whose name, parameters and body
 * definitionNames handles. Elsewhere sweep first records macro calls as covered spans, and
 * statementNames then skips every token overlapping them and, from the opcode row the word names,
 * drops operands that are registers of a register-only slot. MacroIndex keeps a pointer to the
 * vector it was built from, which must outlive it.
 */
#include "lsp/features/name_scan.h"

#include <algorithm>

#include "encoder/extension_registers.h"
#include "encoder/opcode_table.h"

namespace vortel::lsp {

namespace {

struct Span {
    std::uint32_t start;
    std::uint32_t end;
};

// Half-open spans overlap when each starts before the other ends; spans that only touch do not.
bool overlaps(const Token& token, const std::vector<Span>& spans) {
    return std::any_of(spans.begin(), spans.end(), [&](const Span& span) {
        return token.start < span.end && span.start < token.end;
    });
}

// Whether `name` in a slot read so is the register, not an expression.
bool isRegisterOfSlot(OperandReading reading, std::string_view name) {
    // Only register readings can claim a name; every other reading returns false, so the name is
    // kept.
    switch (reading) {
        case READ_FPU_REGISTER: return fpuRegisterNumber(name).has_value();
        case READ_FPU_CONTROL: return fpuControlRegisterNumber(name).has_value();
        case READ_VECTOR:
        case READ_VECTOR_LANE:
        case READ_VECTOR_BYTE: return vectorRegisterNumber(name).has_value();
        case READ_VECTOR_CONTROL: return vectorControlRegisterNumber(name).has_value();
        case READ_RSP_COP0: return rspCop0RegisterNumber(name).has_value();
        default: return false;
    }
}

// The reading of operand `slot` of `count` written operands of a row.
OperandReading readingOfSlot(const OpcodeEntry& row, std::size_t slot, std::size_t count) {
    // For a three-operand row with OPF_OMIT_DEST written with two operands, slot 0 reads field 0
    // and slot 1 reads field 2.
    std::size_t field = slot;
    // The short form repeats the first operand: the ones written after it
    // fill the fields after the repeated one.
    if ((row.flags & OPF_OMIT_DEST) != 0 && count + 1 == row.operandCount && slot > 0) ++field;
    // Operands past a variable-count row's fields read as field 0.
    if ((row.flags & OPF_VARIABLE_COUNT) != 0 && field >= row.operandCount) field = 0;
    // Past the row's fields a slot reads as an expression, so names there stay names.
    if (field >= row.operandCount || field >= MAX_OPERAND_FIELDS) return READ_EXPRESSION;
    return OPERAND_KINDS[row.operandKinds[field]].reading;
}

// The sweep over text [from, to): macro calls, and the parameters of the
// definition being read (tried first, as the collector does), left out.
void sweep(std::string_view line, std::uint32_t from, std::uint32_t to, const MacroIndex& macros,
           const std::vector<std::string_view>& parameters, LineNames& names,
           std::vector<Span>& covered) {
    // Walks byte by byte; at each non-blank byte the parameters are tried first, in list order,
    // then the macros.
    std::uint32_t at = from;
    while (at < to) {
        if (line[at] == ' ') {
            ++at;
            continue;
        }
        const std::string_view rest = line.substr(at, to - at);
        const auto parameter = std::find_if(parameters.begin(), parameters.end(),
                                            [&](std::string_view name) {
                                                // An empty parameter would match with zero length
                                                // and never advance, so it is skipped.
                                                return !name.empty() && rest.substr(0, name.size()) == name;
                                            });
        if (parameter != parameters.end()) {
            const auto end = static_cast<std::uint32_t>(at + parameter->size());
            covered.push_back({at, end});
            at = end;
            continue;
        }
        if (const auto macro = macros.matchAt(rest, 0)) {
            const auto end = static_cast<std::uint32_t>(at + macros.macros()[*macro].name.size());
            // false marks a call; definitionNames passes true for the name a #define introduces.
            names.macros.push_back({*macro, at, end, false});
            covered.push_back({at, end});
            at = end;
            continue;
        }
        ++at;
    }
}

// The words of a statement in [from, to): a label in column 0, the mnemonic,
// and the operands, where a register-only slot's register is no name.
void statementNames(std::string_view line, const std::vector<Token>& tokens, std::uint32_t from,
                    std::uint32_t to, const std::vector<Span>& covered, InstructionSet set,
                    LineNames& names) {
    // Only tokens wholly within [from, to) are considered.
    std::vector<const Token*> inside;
    for (const Token& token : tokens)
        if (token.start >= from && token.end <= to) inside.push_back(&token);
    std::size_t next = 0;
    // A label only when the span starts at column 0, which a definition body never does.
    if (from == 0 && !inside.empty() && inside[0]->start == 0 && inside[0]->kind == TokenKind::Name) {
        if (!overlaps(*inside[0], covered)) names.names.push_back({0, inside[0]->end, true});
        next = 1;
    }
    while (next < inside.size() && inside[next]->kind != TokenKind::Name) ++next;
    if (next == inside.size()) return;
    const Token& word = *inside[next++];
    const OpcodeEntry* row = nullptr;
    // A word covered by a macro call is neither mnemonic nor looked up, so row stays null and no
    // operand is dropped as a register.
    if (!overlaps(word, covered)) {
        names.mnemonic = word;
        if (const auto match = lookupOpcode(line.substr(0, word.end), word.start, set))
            row = &OPCODES[match->index];
    }
    // Operands are counted first: the short forms shift the fields.
    std::size_t count = 0;
    int depth = 0;
    // Any token after the word makes one operand and each comma outside "(...)" adds one: "lw t0,
    // 4(sp)" gives 2.
    for (std::size_t i = next; i < inside.size(); ++i) {
        if (count == 0) count = 1;
        if (inside[i]->kind != TokenKind::Punctuation) continue;
        const char c = line[inside[i]->start];
        if (c == '(') ++depth;
        else if (c == ')') depth = std::max(0, depth - 1);
        else if (c == ',' && depth == 0) ++count;
    }
    std::size_t slot = 0;
    depth = 0;
    // The second pass walks the same tokens, now knowing the count the short forms need.
    for (std::size_t i = next; i < inside.size(); ++i) {
        const Token& token = *inside[i];
        if (token.kind == TokenKind::Punctuation) {
            const char c = line[token.start];
            if (c == '(') ++depth;
            else if (c == ')') depth = std::max(0, depth - 1);
            else if (c == ',' && depth == 0) ++slot;
            continue;
        }
        if (token.kind != TokenKind::Name || overlaps(token, covered)) continue;
        const std::string_view text = line.substr(token.start, token.end - token.start);
        // A name the slot's register table knows is dropped; the same name in an expression slot
        // stays.
        if (row != nullptr && isRegisterOfSlot(readingOfSlot(*row, slot, count), text)) continue;
        names.names.push_back({token.start, token.end, false});
    }
}

void definitionNames(std::string_view line, const std::vector<Token>& tokens, std::uint32_t end,
                     const MacroIndex& macros, InstructionSet set, LineNames& names) {
    // isDefinitionLine guarantees the 8 bytes of "#define " before the name.
    std::uint32_t at = 8;
    while (at < end && line[at] == ' ') ++at;
    const std::uint32_t nameStart = at;
    while (at < end && line[at] != ' ' && line[at] != '(') ++at;
    if (at > nameStart) {
        const std::string_view name = line.substr(nameStart, at - nameStart);
        const auto& list = macros.macros();
        // The first macro with exactly this name is taken; with none, no macro entry is added.
        for (std::uint32_t i = 0; i < list.size(); ++i)
            if (list[i].name == name) {
                names.macros.push_back({i, nameStart, at, true});
                break;
            }
    }
    std::vector<std::string> parameters;
    // Parameters split at commas with every blank dropped: "(a, b)" gives "a" and "b", and "()"
    // gives one empty parameter that sweep skips.
    if (at < end && line[at] == '(') {
        ++at;
        std::string parameter;
        while (at < end && line[at] != ')') {
            if (line[at] == ',') {
                parameters.push_back(std::move(parameter));
                parameter.clear();
            } else if (line[at] != ' ') {
                parameter += line[at];
            }
            ++at;
        }
        parameters.push_back(std::move(parameter));
        if (at < end) ++at;
    }
    while (at < end && line[at] == ' ') ++at;
    // A backslash ends this line's part of the body.
    const std::uint32_t bodyEnd =
        static_cast<std::uint32_t>(std::min<std::size_t>(end, line.find('\\', at)));
    std::vector<std::string_view> views(parameters.begin(), parameters.end());
    std::vector<Span> covered;
    sweep(line, at, bodyEnd, macros, views, names, covered);
    // The body is a statement wherever it is called; no label starts it.
    statementNames(line, tokens, at, bodyEnd, covered, set, names);
}

}  // namespace

MacroIndex::MacroIndex(const std::vector<analysis::MacroFact>& macros)
    : macros_(&macros), byFirstByte_(256) {
    for (std::uint32_t i = 0; i < macros.size(); ++i)
        if (!macros[i].name.empty())
            byFirstByte_[static_cast<unsigned char>(macros[i].name[0])].push_back(i);
}

std::optional<std::uint32_t> MacroIndex::matchAt(std::string_view text, std::size_t at) const {
    if (at >= text.size()) return std::nullopt;
    // The first macro of the bucket, in vector order, whose name is a prefix at `at` wins: with
    // "AB" listed before "ABC", text "ABC" matches "AB".
    for (const std::uint32_t i : byFirstByte_[static_cast<unsigned char>(text[at])]) {
        const std::string& name = (*macros_)[i].name;
        if (text.substr(at, name.size()) == name) return i;
    }
    return std::nullopt;
}

bool isDefinitionLine(std::string_view line) {
    // The word is case-folded, so "#DEFINE " qualifies, but byte 7 must be a blank.
    return line.size() >= 8 && line[0] == '#' && foldedName(line.substr(1, 6)) == "define" &&
           line[7] == ' ';
}

std::uint32_t codeEnd(std::string_view line, const std::vector<Token>& tokens) {
    // The first comment token's start, else the whole line.
    for (const Token& token : tokens)
        if (token.kind == TokenKind::Comment) return token.start;
    return static_cast<std::uint32_t>(line.size());
}

LineNames namesOfLine(std::string_view line, const std::vector<Token>& tokens,
                      const MacroIndex& macros, InstructionSet set) {
    LineNames names;
    const std::uint32_t end = codeEnd(line, tokens);
    // Only a '#' in byte 0 makes a directive line.
    if (!line.empty() && line[0] == '#') {
        // Other directive lines (includes) are never swept nor assembled.
        if (isDefinitionLine(line)) definitionNames(line, tokens, end, macros, set, names);
        return names;
    }
    std::vector<Span> covered;
    sweep(line, 0, end, macros, {}, names, covered);
    statementNames(line, tokens, 0, end, covered, set, names);
    return names;
}

}  // namespace vortel::lsp

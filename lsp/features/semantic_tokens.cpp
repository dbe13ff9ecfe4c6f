// Colours from what the program defines and the slot a word stands in: "v1"
// in a vector slot of an RSP instruction is a vector register, elsewhere the
// general register v1.

#include <array>

#include "lsp/features/instruction_forms.h"
#include "lsp/features/line_context.h"
#include "lsp/features/requests.h"

namespace vortel::lsp {

namespace {

// Indices into TOKEN_TYPES.
enum TokenType : std::uint32_t {
    TYPE_FUNCTION,  // labels
    TYPE_MACRO,
    TYPE_VARIABLE,  // constants, pc
    TYPE_KEYWORD,   // mnemonics, directives, assignments, preprocessor words
    TYPE_REGISTER,  // not one of LSP's own types: announced in the legend
    TYPE_NUMBER,
    TYPE_STRING,
    TYPE_COMMENT,
};
constexpr std::array<std::string_view, 8> TOKEN_TYPES{
    "function", "macro", "variable", "keyword", "register", "number", "string", "comment"};

// Bits, by their index in TOKEN_MODIFIERS. The built-in register names are
// the default library; "vector" and "float" (ours) tell the register files
// that only some slots read.
constexpr std::uint32_t MOD_DECLARATION = 1;
constexpr std::uint32_t MOD_READONLY = 2;
constexpr std::uint32_t MOD_DEFAULT_LIBRARY = 4;
constexpr std::uint32_t MOD_VECTOR = 8;
constexpr std::uint32_t MOD_FLOAT = 16;
constexpr std::array<std::string_view, 5> TOKEN_MODIFIERS{"declaration", "readonly",
                                                          "defaultLibrary", "vector", "float"};

struct Coloured {
    std::uint32_t start = 0;  // bytes into the line
    std::uint32_t end = 0;
    std::uint32_t type = 0;
    std::uint32_t modifiers = 0;
};

std::optional<Coloured> ofSymbol(const analysis::SymbolFact& symbol, const Token& token) {
    switch (symbol.origin) {
        case analysis::SymbolOrigin::Label: return Coloured{token.start, token.end, TYPE_FUNCTION, 0};
        case analysis::SymbolOrigin::Equ:
        case analysis::SymbolOrigin::Equne:
            return Coloured{token.start, token.end, TYPE_VARIABLE, MOD_READONLY};
        case analysis::SymbolOrigin::Equr:
            return Coloured{token.start, token.end, TYPE_REGISTER, MOD_READONLY};
    }
    return std::nullopt;
}

// The first macro name inside the token, the longest where several start there.
std::optional<Coloured> ofMacro(const ProgramView* program, std::string_view line,
                                const Token& token) {
    if (program == nullptr) return std::nullopt;
    const std::string_view text = tokenText(line, token);
    std::optional<Coloured> best;
    for (const analysis::MacroFact& macro : program->facts().macros) {
        if (macro.name.empty()) continue;
        const std::size_t found = text.find(macro.name);
        if (found == std::string_view::npos) continue;
        const auto start = static_cast<std::uint32_t>(token.start + found);
        const auto end = static_cast<std::uint32_t>(start + macro.name.size());
        if (!best || start < best->start || (start == best->start && end > best->end))
            best = Coloured{start, end, TYPE_MACRO, 0};
    }
    return best;
}

struct LineColours {
    const ProgramView* program;
    InstructionSet set;
};

std::optional<Coloured> ofOperand(const LineColours& context, std::string_view name,
                                  const Token& token, OperandKind kind) {
    const bool ownNames = slotWantsFpu(kind) || slotWantsVector(kind);
    if (ownNames) {
        if (const auto reg = registerInSlot(name, kind)) {
            std::uint32_t modifiers = 0;
            if (reg->file == RegisterFile::Vector) modifiers = MOD_VECTOR;
            if (reg->file == RegisterFile::Fpu || reg->file == RegisterFile::FpuControl)
                modifiers = MOD_FLOAT;
            return Coloured{token.start, token.end, TYPE_REGISTER, modifiers};
        }
    }
    if (context.program != nullptr)
        if (const analysis::SymbolFact* symbol = context.program->symbol(name))
            return ofSymbol(*symbol, token);
    if (const auto reg = registerInSlot(name, kind)) {
        const bool builtin = reg->file == RegisterFile::General || reg->file == RegisterFile::Cop0;
        return Coloured{token.start, token.end, TYPE_REGISTER, builtin ? MOD_DEFAULT_LIBRARY : 0};
    }
    if (foldedName(name) == "pc")
        return Coloured{token.start, token.end, TYPE_VARIABLE, MOD_READONLY | MOD_DEFAULT_LIBRARY};
    return std::nullopt;
}

std::optional<Coloured> ofName(const LineColours& context, std::string_view line,
                               const std::vector<Token>& tokens, const StatementLayout& layout,
                               const std::optional<RowMatch>& row, std::size_t index) {
    const Token& token = tokens[index];
    if (auto macro = ofMacro(context.program, line, token)) return macro;
    const std::string_view name = tokenText(line, token);
    if (layout.preprocessor) {
        if (index == 1 && tokens[0].end == token.start)
            return Coloured{tokens[0].start, token.end, TYPE_KEYWORD, 0};
        return std::nullopt;
    }
    if (layout.label && *layout.label == index) {
        if (context.program != nullptr)
            if (const analysis::SymbolFact* symbol = context.program->symbol(name)) {
                auto coloured = ofSymbol(*symbol, token);
                if (coloured) coloured->modifiers |= MOD_DECLARATION;
                return coloured;
            }
        return Coloured{token.start, token.end, TYPE_FUNCTION, MOD_DECLARATION};
    }
    if (layout.word && *layout.word == index) {
        if (row || isAssignmentWord(name)) return Coloured{token.start, token.end, TYPE_KEYWORD, 0};
        return std::nullopt;
    }
    return ofOperand(context, name, token, row ? kindOfToken(layout, row->row, index) : KIND_NONE);
}

std::vector<Coloured> colouredLine(const LineColours& context, std::string_view line,
                                   const std::vector<Token>& tokens) {
    const StatementLayout layout = layoutOf(line, tokens);
    // The statement's row, looked up once for all the words of the line.
    std::optional<RowMatch> row;
    if (layout.word) row = rowOfWord(tokenText(line, tokens[*layout.word]), context.set);
    std::vector<Coloured> coloured;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        std::optional<Coloured> colour;
        switch (token.kind) {
            case TokenKind::Comment: colour = Coloured{token.start, token.end, TYPE_COMMENT, 0}; break;
            case TokenKind::String: colour = Coloured{token.start, token.end, TYPE_STRING, 0}; break;
            case TokenKind::Number: colour = Coloured{token.start, token.end, TYPE_NUMBER, 0}; break;
            case TokenKind::Name: colour = ofName(context, line, tokens, layout, row, i); break;
            case TokenKind::Punctuation: break;
        }
        if (colour && (coloured.empty() || colour->start >= coloured.back().end))
            coloured.push_back(*colour);
    }
    return coloured;
}

}  // namespace

Json semanticTokensLegend() {
    Json types = Json::array();
    for (std::string_view type : TOKEN_TYPES) types.push_back(std::string(type));
    Json modifiers = Json::array();
    for (std::string_view modifier : TOKEN_MODIFIERS) modifiers.push_back(std::string(modifier));
    return {{"tokenTypes", std::move(types)}, {"tokenModifiers", std::move(modifiers)}};
}

Json semanticTokens(const DocumentRequest& request) {
    const std::vector<std::vector<Token>>& tokens = tokenizeText(request.text);
    // Five numbers a token, gathered flat and turned into JSON once, at its
    // final size: a JSON array grown number by number reallocates as it goes.
    std::vector<std::uint32_t> data;
    std::size_t tokenCount = 0;
    for (const std::vector<Token>& line : tokens) tokenCount += line.size();
    data.reserve(5 * tokenCount);
    std::uint32_t lastLine = 0;
    std::uint32_t lastStart = 0;
    // Followed line by line: what the pass saw where it saw the line, else
    // the last rsp or cpu above.
    InstructionSet set = InstructionSet::Cpu;
    const auto file = documentFile(request);
    for (std::uint32_t line = 0; line < tokens.size(); ++line) {
        const std::string_view text = request.text.line(line);
        if (file) {
            const auto seen = request.program->linesAt(*file, line + 1);
            if (!seen.empty()) set = seen.front()->set;
        }
        const LineColours context{request.program, set};
        const std::vector<Coloured> coloured = colouredLine(context, text, tokens[line]);
        const StatementLayout layout = layoutOf(text, tokens[line]);
        if (layout.word) {
            const std::string word = foldedName(tokenText(text, tokens[line][*layout.word]));
            if (word == "rsp") set = InstructionSet::Rsp;
            if (word == "cpu") set = InstructionSet::Cpu;
        }
        for (const Coloured& colour : coloured) {
            const std::uint32_t start = utf16Length(text.substr(0, colour.start));
            const std::uint32_t length = utf16Length(text.substr(colour.start, colour.end - colour.start));
            if (length == 0) continue;
            data.insert(data.end(), {line - lastLine, line == lastLine ? start - lastStart : start,
                                     length, colour.type, colour.modifiers});
            lastLine = line;
            lastStart = start;
        }
    }
    // Assigned, not listed: an initializer list would copy every number.
    Json answer = Json::object();
    answer["data"] = data;
    return answer;
}

}  // namespace vortel::lsp

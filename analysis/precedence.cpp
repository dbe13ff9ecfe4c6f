#include "analysis/precedence.h"

#include <array>
#include <memory>
#include <optional>

#include "encoder/extension_registers.h"
#include "encoder/float_literal.h"
#include "encoder/opcode_table.h"
#include "expr/arithmetic.h"
#include "analysis/expression_chain.h"
#include "analysis/saved_evaluation.h"
#include "symbols/symbol_table.h"

namespace vortel::analysis {

namespace {

// C's ranks, with power and root above multiplication and '!' as C's '^'.
int rank(char op) {
    switch (op) {
        case '^': case '@': return 6;
        case '*': case '/': case '%': return 5;
        case '+': case '-': return 4;
        case '<': case '>': return 3;
        case '&': return 2;
        case '!': return 1;
        default: return 0;  // '|'
    }
}

using Term = ChainTerm;
using Chain = ExpressionChain;

std::string trimmedText(std::string_view line, std::size_t from, std::size_t to) {
    while (from < to && line[from] == ' ') ++from;
    while (to > from && line[to - 1] == ' ') --to;
    return std::string(line.substr(from, to - from));
}

struct Node {
    std::size_t term = 0;  // for a leaf
    char op = 0;           // 0 for a leaf
    std::unique_ptr<Node> left, right;
};

// Precedence climbing over terms[next..], all operators left-associative.
std::unique_ptr<Node> climb(const Chain& chain, std::size_t& next, int minimumRank) {
    auto left = std::make_unique<Node>();
    left->term = next;
    while (next < chain.operators.size() && rank(chain.operators[next]) >= minimumRank) {
        const char op = chain.operators[next];
        ++next;
        auto right = climb(chain, next, rank(op) + 1);
        auto joined = std::make_unique<Node>();
        joined->op = op;
        joined->left = std::move(left);
        joined->right = std::move(right);
        left = std::move(joined);
    }
    return left;
}

std::optional<std::uint32_t> valueOf(const Chain& chain, const Node& node) {
    if (node.op == 0) return chain.terms[node.term].value;
    const auto left = valueOf(chain, *node.left);
    const auto right = valueOf(chain, *node.right);
    if (!left || !right) return std::nullopt;
    const OperatorResult result = applyBinaryOperator(node.op, *left, *right);
    if (result.failed) return std::nullopt;
    return result.value;
}

// The tree written so that a strict left-to-right reading gives its value:
// only a compound right operand needs brackets.
std::string writeForLeftToRight(const Chain& chain, const Node& node) {
    if (node.op == 0) return chain.terms[node.term].text;
    std::string right = writeForLeftToRight(chain, *node.right);
    if (node.right->op != 0) right = "(" + right + ")";
    return writeForLeftToRight(chain, *node.left) + node.op + right;
}

// The written order, bracketed so that a reader who knows C sees it.
std::string bracketedLeftToRight(const Chain& chain) {
    std::string text = chain.terms[0].text;
    int outerRank = 99;
    for (std::size_t i = 0; i < chain.operators.size(); ++i) {
        const char op = chain.operators[i];
        if (rank(op) > outerRank) text = "(" + text + ")";
        text += op;
        text += chain.terms[i + 1].text;
        outerRank = rank(op);
    }
    return text;
}

std::optional<PrecedenceProblem> judge(const Chain& chain, std::string_view line) {
    if (chain.operators.size() < 2) return std::nullopt;
    std::uint32_t strict = chain.terms[0].value;
    for (std::size_t i = 0; i < chain.operators.size(); ++i) {
        const OperatorResult result =
            applyBinaryOperator(chain.operators[i], strict, chain.terms[i + 1].value);
        if (result.failed) return std::nullopt;
        strict = result.value;
    }
    std::size_t next = 0;
    const auto tree = climb(chain, next, 0);
    const auto precedence = valueOf(chain, *tree);
    if (!precedence || *precedence == strict) return std::nullopt;
    PrecedenceProblem problem;
    problem.column = chain.start;
    while (problem.column < line.size() && line[problem.column] == ' ') ++problem.column;
    problem.text = trimmedText(line, chain.start, chain.end);
    problem.leftToRight = bracketedLeftToRight(chain);
    problem.cStyle = writeForLeftToRight(chain, *tree);
    problem.leftToRightValue = strict;
    problem.precedenceValue = *precedence;
    return problem;
}

// Where a term is a bracketed group, its inside is an expression of its own.
void judgeGroups(AssemblyState& state, std::string_view line, const Chain& chain,
                 std::vector<PrecedenceProblem>& problems, unsigned depth) {
    constexpr unsigned MAX_DEPTH = 32;  // the line is at most 253 characters anyway
    if (depth > MAX_DEPTH) return;
    for (const Term& term : chain.terms) {
        std::size_t position = term.start;
        while (charAt(line, position) == ' ' || charAt(line, position) == '-' ||
               charAt(line, position) == '~')
            ++position;
        if (charAt(line, position) != '(') continue;
        ++position;
        const auto inner = readExpressionChain(state, line, position);
        if (!inner) continue;
        if (auto problem = judge(*inner, line)) problems.push_back(std::move(*problem));
        judgeGroups(state, line, *inner, problems, depth + 1);
    }
}

// Past an operand that the parser reads as a word rather than an expression
// (a register of the extensions, a control register's name, a vector
// register with its element, a float literal), which the evaluator would take
// for an unknown symbol.
std::optional<std::size_t> pastWordOperand(std::string_view line, std::size_t position,
                                           OperandReading reading) {
    if (reading == READ_EXPRESSION) return std::nullopt;
    if (reading == READ_FLOAT) {
        if (!startsFloatLiteral(line, position)) return std::nullopt;
        const std::size_t end = floatLiteralEnd(line, position);
        return end == std::string_view::npos ? line.size() : end;
    }
    std::size_t end = position;
    while (isSymbolChar(charAt(line, end)) && line[end] != ',' && line[end] != '(' &&
           line[end] != ')')
        ++end;
    // Control registers may be written as numbers too: an expression there
    // is weighed like any other.
    const std::string_view word = line.substr(position, end - position);
    if (reading == READ_FPU_CONTROL && !fpuControlRegisterNumber(word)) return std::nullopt;
    if (reading == READ_VECTOR_CONTROL && !vectorControlRegisterNumber(word)) return std::nullopt;
    if (reading == READ_RSP_COP0 && !rspCop0RegisterNumber(word)) return std::nullopt;
    // The other readings take register names; an expression among them is
    // left unweighed rather than read as unknown symbols.
    return end;
}

// Which bytes isBinaryOperator accepts, so that the scan below every
// statement goes through takes one look-up a byte.
const std::array<bool, 256> BINARY_OPERATOR_BYTES = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[static_cast<std::size_t>(b)] = isBinaryOperator(static_cast<char>(b));
    return table;
}();

// Two operators at least, or no expression can mix them; most lines stop here.
bool mayMixOperators(std::string_view line, std::size_t position) {
    int operators = 0;
    for (; position < line.size(); ++position)
        if (BINARY_OPERATOR_BYTES[static_cast<unsigned char>(line[position])] && ++operators == 2)
            return true;
    return false;
}

}  // namespace

std::vector<PrecedenceProblem> findPrecedenceProblems(AssemblyState& state,
                                                      const StatementView& statement) {
    std::vector<PrecedenceProblem> problems;
    const std::string_view line = statement.line;
    const OpcodeEntry& entry = OPCODES[statement.entryIndex];
    std::size_t position = operandsStart(line, statement.position);
    if (!mayMixOperators(line, position)) return problems;
    const SavedEvaluation saved(state);
    int slot = 1;
    while (position < line.size()) {
        const char c = line[position];
        if (c == ',') ++slot;
        if (c == ' ' || c == ',' || c == ')') {
            ++position;
            continue;
        }
        if (c == '"' || c == '\'') {
            const std::size_t close = line.find(c, position + 1);
            if (close == std::string_view::npos) break;
            position = close + 1;
            continue;
        }
        if (const auto past = pastWordOperand(line, position, readingOf(entry, slot))) {
            position = *past;
            continue;
        }
        const auto chain = readExpressionChain(state, line, position);
        if (!chain) break;
        if (auto problem = judge(*chain, line)) problems.push_back(std::move(*problem));
        judgeGroups(state, line, *chain, problems, 0);
    }
    return problems;
}

}  // namespace vortel::analysis

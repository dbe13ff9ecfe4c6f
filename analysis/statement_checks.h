#pragma once
// The checks that judge one statement as the encoder reads it in the final
// pass: its evaluated operands, its address and the statements before it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encoder/line_encoder.h"
#include "analysis/checks.h"
#include "analysis/findings.h"

namespace vortel::analysis {

// Where the line being assembled came from.
struct SourcePlace {
    std::string file;
    std::uint32_t line = 0;
    bool inExpansion = false;  // columns of a macro's text mean nothing to the user
};

class StatementChecker : public StatementObserver {
public:
    StatementChecker(const EnabledChecks& checks, FindingList& findings)
        : checks_(checks), findings_(findings) {}

    void startPass() {
        previous_ = Previous::Other;
        misaligned_ = false;
        slotLabels_.clear();
        upperHalves_.fill(std::nullopt);
    }
    void setPlace(const SourcePlace& place) { place_ = &place; }
    // Every line that is not a marker, before it is assembled in `set`, the
    // instruction set in force there: its label field, and the %hi and %lo
    // terms of its operands.
    void checkLine(std::string_view line, InstructionSet set);
    void onStatement(AssemblyState& state, const StatementView& statement) override;

private:
    enum class Previous { Other, Transfer };
    // A label met while a delay slot is open: it labels the slot.
    struct SlotLabel {
        std::string name;
        SourcePlace place;
    };

    void warn(Check check, std::size_t column, std::string text);
    void warnAt(const SourcePlace& place, Check check, std::size_t column, std::string text);
    void noteLabel(std::string_view line, std::size_t end);
    void checkHalfOperators(std::string_view line, std::size_t position);
    void checkExtension(const StatementView& statement);
    void checkImmediates(AssemblyState& state, const StatementView& statement);
    void checkLi(const StatementView& statement);
    void checkDelaySlot(const StatementView& statement);
    void checkLoadBase(const StatementView& statement);
    void checkJalr(const StatementView& statement);
    void checkAlignment(const StatementView& statement);
    void checkPrecedence(AssemblyState& state, const StatementView& statement);
    void checkRegisterKind(const StatementView& statement);
    void trackUpperHalves(const StatementView& statement);

    const EnabledChecks& checks_;
    FindingList& findings_;
    const SourcePlace* place_ = nullptr;
    Previous previous_ = Previous::Other;
    std::string transfer_;  // the mnemonic of the branch or jump whose slot is open
    std::vector<SlotLabel> slotLabels_;
    bool misaligned_ = false;  // reported already for this run of instructions
    // What a 'lui' left in each register, until a later statement may write
    // it: the upper half that an immediate after it may complete.
    std::array<std::optional<std::uint32_t>, 32> upperHalves_{};
};

}  // namespace vortel::analysis

#pragma once
// The checks that judge one statement as the encoder reads it in the final
// pass: its evaluated operands, its address and the statement before it.

#include <cstdint>
#include <string>
#include <string_view>

#include "encoder/line_encoder.h"
#include "lint/checks.h"
#include "lint/findings.h"

namespace vortel::lint {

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
    }
    void setPlace(const SourcePlace& place) { place_ = &place; }
    // The label field of a line that is not a marker.
    void checkLabelField(std::string_view line);
    void onStatement(AssemblyState& state, const StatementView& statement) override;

private:
    enum class Previous { Other, Transfer };

    void warn(Check check, std::size_t column, std::string text);
    void checkImmediates(const StatementView& statement);
    void checkLi(const StatementView& statement);
    void checkDelaySlot(const StatementView& statement);
    void checkLoadBase(const StatementView& statement);
    void checkJalr(const StatementView& statement);
    void checkAlignment(const StatementView& statement);
    void checkPrecedence(AssemblyState& state, const StatementView& statement);

    const EnabledChecks& checks_;
    FindingList& findings_;
    const SourcePlace* place_ = nullptr;
    Previous previous_ = Previous::Other;
    bool misaligned_ = false;  // reported already for this run of instructions
};

}  // namespace vortel::lint

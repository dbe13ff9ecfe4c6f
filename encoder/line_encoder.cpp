#include "encoder/line_encoder.h"

namespace vortel {

DiagnosticCode encodeLine(AssemblyState&, std::uint32_t&, std::string_view, std::size_t,
                          OutputFile&) {
    return DIAG_UNKNOWN_INSTRUCTION;
}

}  // namespace vortel

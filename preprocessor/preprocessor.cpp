#include "preprocessor/preprocessor.h"

namespace vortel {

int preprocessSource(const std::string&, AssemblyState& state) {
    state.console() << "\nError: preprocessing is not built yet\n";
    return 1;
}

}  // namespace vortel

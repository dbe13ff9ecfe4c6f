#include "encoder/data_directives.h"
#include "encoder/location_directives.h"
#include "encoder/operands.h"

namespace vortel {

// Indexed by the slot number that a directive's opcode table entry carries.
const std::array<DirectiveHandler, DIRECTIVE_SLOTS> DIRECTIVE_HANDLERS = {
    directiveDb,     directiveDh,    directiveDw,      directiveDcb,    directiveDch,
    directiveDcw,    directiveIncbin, directiveOrg,    directiveLi,     directiveLa,
    directiveMove,   directiveObj,    directiveObjend, directiveReport, directiveOffset,
    directiveAssert, directiveWatch,
    // Beyond the base language.
    directiveAlign,  directiveFloat, directiveDouble,  directiveLiS,    directiveRsp,
    directiveCpu,
};

}  // namespace vortel

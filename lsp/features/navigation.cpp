// Written next.
#include "lsp/features/requests.h"

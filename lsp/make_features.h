#pragma once
// The language features the program serves; `programPath` is argv[0], for
// finding what is installed beside the program.

#include <memory>
#include <string>

#include "lsp/language_features.h"

namespace vortel::lsp {

std::unique_ptr<LanguageFeatures> makeLanguageFeatures(const std::string& programPath);

}  // namespace vortel::lsp

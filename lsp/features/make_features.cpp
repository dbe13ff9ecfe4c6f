/*
 * Builds the editor features as a LanguageService whose program directory is found from the
 * program's path and the boot header's name.
 */
#include "lsp/make_features.h"

#include "lsp/features/language_service.h"
#include "platform/program_directory.h"
#include "rom/rom_image.h"

namespace vortel::lsp {

std::unique_ptr<LanguageFeatures> makeLanguageFeatures(const std::string& programPath) {
    return std::make_unique<LanguageService>(findProgramDirectory(programPath, BOOT_HEADER_NAME));
}

}  // namespace vortel::lsp

/*
 * Maps the names a program gives onto the base directory, and finds editor-held unsaved text by
 * the name's lexically normalized path.
 */
#include "platform/file_view.h"

#include <filesystem>

namespace vortel {

std::string FileView::locate(const std::string& path) const {
    // Empty and absolute names pass through unchanged.
    if (baseDirectory.empty() || path.empty() || path[0] == '/') return path;
    return baseDirectory + path;
}

const std::string* FileView::unsavedText(const std::string& path) const {
    if (unsavedTexts == nullptr || unsavedTexts->empty()) return nullptr;
    // Normalizing first lets "a/./b" and "a/b" find the same entry.
    const auto found = unsavedTexts->find(std::filesystem::path(path).lexically_normal().string());
    return found == unsavedTexts->end() ? nullptr : &found->second;
}

}  // namespace vortel

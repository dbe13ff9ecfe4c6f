#pragma once
// How the names a program gives reach files. vortel reads the disk, relative
// names from the current directory; the language server names a folder to
// stand for the current directory, and hands in the editor's unsaved text to
// be read instead of the disk's.

#include <map>
#include <string>

namespace vortel {

struct FileView {
    std::string baseDirectory;  // with its '/'; empty: the current directory
    const std::map<std::string, std::string>* unsavedTexts = nullptr;  // by normal path

    // The path to open for `path` as a program names it.
    std::string locate(const std::string& path) const;
    // The unsaved text that stands for the file at `path`, if any.
    const std::string* unsavedText(const std::string& path) const;
};

}  // namespace vortel

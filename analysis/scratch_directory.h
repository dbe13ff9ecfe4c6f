#pragma once
// A private directory for the preprocessed streams, so that the linter never
// touches the "temp.tmp" and "temp2.tmp" of a vortel run in the same folder.
// It is removed when the object goes, and on the usual terminating signals.

#include <optional>
#include <string>

namespace vortel::analysis {

class ScratchDirectory {
public:
    // Creates it under $TMPDIR (or /tmp); nothing when that fails.
    static std::optional<ScratchDirectory> create();

    ScratchDirectory(ScratchDirectory&& other) noexcept;
    ScratchDirectory& operator=(ScratchDirectory&&) = delete;
    ScratchDirectory(const ScratchDirectory&) = delete;
    ~ScratchDirectory();

    const std::string& path() const { return path_; }
    std::string file(const char* name) const { return path_ + "/" + name; }

private:
    explicit ScratchDirectory(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

// The files the directory may hold; removing them and it leaves nothing behind.
inline constexpr const char* SCRATCH_FILES[] = {"temp.tmp", "temp2.tmp"};

}  // namespace vortel::analysis

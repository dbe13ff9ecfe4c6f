#pragma once
// The documents the editor holds open, as it last sent them.

#include <optional>
#include <string>

#include "lsp/language_features.h"

namespace vortel::lsp {

class DocumentStore {
public:
    void open(const std::string& uri, std::string text, std::int64_t version);
    // Applies the content changes of one didChange in order; false for a
    // document that is not open (nothing changes then).
    bool change(const std::string& uri, const Json& contentChanges, std::int64_t version);
    bool close(const std::string& uri);
    bool isOpen(const std::string& uri) const;

    const DocumentSnapshot& snapshot() const { return snapshot_; }
    // The version of an open document by its uri.
    std::optional<std::int64_t> versionOf(const std::string& uri) const;

private:
    // Documents are kept by path; a uri that names no file by the uri itself.
    static std::string keyOf(const std::string& uri);
    DocumentSnapshot snapshot_;
};

}  // namespace vortel::lsp

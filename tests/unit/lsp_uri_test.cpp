/*
 * Checks the two-way conversion between file paths and file URIs. Each path must escape to exactly
 * one URI that decodes back to it. pathFromUri must also read looser spellings, and must give no
 * path for other schemes, other hosts, bare paths, or escapes that are short, not hex or decode to
 * a NUL.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lsp/language_features.h"

namespace vortel::lsp {
namespace {

struct UriCase {
    const char* path;
    const char* uri;
};

TEST(FileUri, PathsAndUrisConvertBothWays) {
    const UriCase cases[] = {
        {"/a/b.asm", "file:///a/b.asm"},
        {"/a b/c.asm", "file:///a%20b/c.asm"},
        {"/caf\xC3\xA9/x.asm", "file:///caf%C3%A9/x.asm"},
        {"/p%q#r?s.asm", "file:///p%25q%23r%3Fs.asm"},
        {"/c:/game/main.asm", "file:///c%3A/game/main.asm"},
        {"/x/~y_z-1.2", "file:///x/~y_z-1.2"},
        {"/", "file:///"},
    };
    for (const UriCase& c : cases) {
        SCOPED_TRACE(c.path);
        // Both directions are checked on one pair, so each case is a round trip and escaping and
        // unescaping must agree byte for byte.
        EXPECT_EQ(uriFromPath(c.path), c.uri);
        EXPECT_EQ(pathFromUri(c.uri), std::optional<std::string>(c.path));
    }
}

TEST(FileUri, ReadsTheSpellingsEditorsUse) {
    const UriCase cases[] = {
        {"/a/b", "FILE:///a/b"},
        {"/a/b", "file://localhost/a/b"},
        {"/a:b", "file:///a%3ab"},
        {"/a b", "file:///a b"},
        {"/a/b", "file:///a/b?query#fragment"},
    };
    for (const UriCase& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(pathFromUri(c.uri), std::optional<std::string>(c.path));
    }
}

TEST(FileUri, NamesNoFileForOtherSchemesOrBadEscapes) {
    for (const char* uri : {"untitled:Untitled-1", "http://host/a", "file://otherhost/a", "file:",
                            "file://", "file:///a%2", "file:///a%zz", "file:///a%00b", "/a/b"}) {
        SCOPED_TRACE(uri);
        EXPECT_EQ(pathFromUri(uri), std::nullopt);
    }
}

}  // namespace
}  // namespace vortel::lsp

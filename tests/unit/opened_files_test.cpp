/*
 * Checks where an included name is looked for and how opened-file markers map back to paths.
 * searchPaths lists candidates in order: the name as given, the program directory joined with the
 * name, then the naming file's directory joined with the name. The cases show no third place when
 * the naming directory is empty, equals the program directory, or the name is absolute or empty.
 * OpenedFiles records each marker name with the path it stood for. follow walks those records with
 * a cursor the caller keeps, so two markers of one name can resolve to different paths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_directory.h"
#include "symbols/opened_files.h"

namespace vortel {
namespace {

TEST(SearchPaths, PlacesInOrderWithoutRepeats) {
    struct Case {
        const char* name;
        const char* programDirectory;
        const char* namingDirectory;
        std::vector<std::string> paths;
    };
    // Joining is plain concatenation: the absolute name gives "/opt/v//abs/b.inc". An empty
    // program directory makes the second place equal to the first, and both are kept; only a third
    // place that would equal the second is dropped.
    const Case cases[] = {
        {"b.inc", "/opt/v/", "src/", {"b.inc", "/opt/v/b.inc", "src/b.inc"}},
        {"sub/c.inc", "", "src/", {"sub/c.inc", "sub/c.inc", "src/sub/c.inc"}},
        // The source, and a file named from the current directory, have no third place.
        {"b.inc", "/opt/v/", "", {"b.inc", "/opt/v/b.inc"}},
        // A file found beside the program names its files beside the program again.
        {"b.inc", "/opt/v/", "/opt/v/", {"b.inc", "/opt/v/b.inc"}},
        {"/abs/b.inc", "/opt/v/", "src/", {"/abs/b.inc", "/opt/v//abs/b.inc"}},
        {"", "/opt/v/", "src/", {"", "/opt/v/"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(searchPaths(c.name, c.programDirectory, c.namingDirectory), c.paths)
            << c.name << " from " << c.namingDirectory;
}

// directoryOf keeps everything up to and including the last '/', and gives an empty string when
// there is none, so its result can be joined straight to a name.
TEST(SearchPaths, DirectoryOfAnOpenedPath) {
    EXPECT_EQ(directoryOf("src/sub/b.inc"), "src/sub/");
    EXPECT_EQ(directoryOf("b.inc"), "");
    EXPECT_EQ(directoryOf("/b.inc"), "/");
    // Only '/' separates: on this system a backslash belongs to the name.
    EXPECT_EQ(directoryOf("dir\\b.inc"), "");
}

// The markers of: prog.asm including lvl1/level.inc and lvl2/level.inc, each
// of which includes its own data.inc.
OpenedFiles twoLevels() {
    // Each add records a marker name and the path it stood for. The includer's marker is added
    // again after each included file, which is why prog.asm and each level.inc appear more than
    // once.
    OpenedFiles files;
    files.add("prog.asm", "prog.asm");
    files.add("lvl1/level.inc", "lvl1/level.inc");
    files.add("data.inc", "lvl1/data.inc");
    files.add("lvl1/level.inc", "lvl1/level.inc");
    files.add("prog.asm", "prog.asm");
    files.add("lvl2/level.inc", "lvl2/level.inc");
    files.add("data.inc", "lvl2/data.inc");
    files.add("lvl2/level.inc", "lvl2/level.inc");
    files.add("prog.asm", "prog.asm");
    return files;
}

TEST(OpenedFiles, MarkersOfTheSameNameFollowTheirOwnPaths) {
    const OpenedFiles files = twoLevels();
    const char* markers[] = {"prog.asm", "lvl1/level.inc", "data.inc", "lvl1/level.inc",
                             "prog.asm", "lvl2/level.inc", "data.inc", "lvl2/level.inc",
                             "prog.asm"};
    const char* paths[] = {"prog.asm", "lvl1/level.inc", "lvl1/data.inc", "lvl1/level.inc",
                           "prog.asm", "lvl2/level.inc", "lvl2/data.inc", "lvl2/level.inc",
                           "prog.asm"};
    // The one cursor is carried through every call, so each follow starts where the previous one
    // stopped and the second "data.inc" resolves to lvl2/data.inc instead of the first.
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < std::size(markers); ++i) {
        const std::string* path = files.follow(markers[i], cursor);
        ASSERT_NE(path, nullptr) << i;
        EXPECT_EQ(*path, paths[i]) << i;
    }
    EXPECT_EQ(files.follow("prog.asm", cursor), nullptr);  // past the last marker
    ASSERT_NE(files.last(), nullptr);
    EXPECT_EQ(*files.last(), "prog.asm");
    // firstNamed takes no cursor and gives the path of the earliest record with that name.
    ASSERT_NE(files.firstNamed("data.inc"), nullptr);
    EXPECT_EQ(*files.firstNamed("data.inc"), "lvl1/data.inc");
}

TEST(OpenedFiles, AMarkerExpansionDidNotWriteLeavesTheCursor) {
    const OpenedFiles files = twoLevels();
    std::size_t cursor = 0;
    files.follow("prog.asm", cursor);
    files.follow("lvl1/level.inc", cursor);
    const std::size_t before = cursor;
    // A macro's text can start a line with "#f".
    EXPECT_EQ(files.follow("made.inc", cursor), nullptr);
    // A name with no record ahead returns null without moving the cursor, so the next real marker
    // still resolves from the same place, here to lvl1/data.inc.
    EXPECT_EQ(cursor, before);
    const std::string* path = files.follow("data.inc", cursor);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(*path, "lvl1/data.inc");
}

TEST(OpenedFiles, EmptyUntilExpansionMarksAFile) {
    OpenedFiles files;
    std::size_t cursor = 0;
    EXPECT_EQ(files.last(), nullptr);
    EXPECT_EQ(files.firstNamed("prog.asm"), nullptr);
    EXPECT_EQ(files.follow("prog.asm", cursor), nullptr);
    files.add("prog.asm", "prog.asm");
    // clear drops the records added so far, so last() is null again as on a new object.
    files.clear();
    EXPECT_EQ(files.last(), nullptr);
}

}  // namespace
}  // namespace vortel

// Where the program's own files are looked for: beside the real executable, or
// in the installed data directory relative to it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/program_directory.h"

namespace vortel {
namespace {

namespace fs = std::filesystem;

// Builds a throwaway prefix holding bin/ and share/vortel/. root_ stays empty when mkdtemp fails,
// which each case asserts against. The destructor removes the tree with an error_code, so cleanup
// never throws.
class ScratchPrefix {
public:
    ScratchPrefix() {
        std::string pattern = (fs::temp_directory_path() / "progdir-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
        fs::create_directories(root_ + "/bin");
        fs::create_directories(root_ + "/share/vortel");
    }
    ~ScratchPrefix() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const std::string& root() const { return root_; }
    void putFile(const std::string& name) const { std::ofstream(root_ + "/" + name) << "x"; }
    void putDirectory(const std::string& name) const { fs::create_directories(root_ + "/" + name); }

private:
    std::string root_;
};

enum class Place { Nothing, File, Directory };

struct DirectoryCase {
    const char* label;
    Place besideProgram;
    Place inDataDirectory;
    const char* expected;  // below the prefix
};

TEST(ChooseProgramDirectory, ProgramsOwnDirectoryFirstThenTheDataDirectory) {
    // Order checked: a regular file named header beside the program wins, then one in the data
    // directory. A directory with that name does not count. When neither place has the file, the
    // program's own directory is the answer.
    const DirectoryCase cases[] = {
        {"build tree: header beside the program", Place::File, Place::Nothing, "/bin/"},
        {"beside the program wins", Place::File, Place::File, "/bin/"},
        {"installed: header in the data directory", Place::Nothing, Place::File, "/share/vortel/"},
        {"a directory named header is no header", Place::Directory, Place::File, "/share/vortel/"},
        {"nowhere: the program's own directory", Place::Nothing, Place::Nothing, "/bin/"},
        {"nowhere but a directory in the data directory", Place::Nothing, Place::Directory,
         "/bin/"},
    };
    for (const DirectoryCase& item : cases) {
        SCOPED_TRACE(item.label);
        ScratchPrefix prefix;
        ASSERT_FALSE(prefix.root().empty());
        // Puts each case's file or directory in both places before the call.
        for (auto [place, name] : {std::pair{item.besideProgram, "bin/header"},
                                   std::pair{item.inDataDirectory, "share/vortel/header"}}) {
            if (place == Place::File) prefix.putFile(name);
            if (place == Place::Directory) prefix.putDirectory(name);
        }
        // The data directory is given relative to the program directory, which ends in a slash.
        EXPECT_EQ(chooseProgramDirectory(prefix.root() + "/bin/", "../share/vortel/", "header"),
                  prefix.root() + item.expected);
    }
}

TEST(FindProgramDirectory, IsTheRealExecutablesDirectoryWhateverArgv0Says) {
    // /proc/self/exe resolves to the real executable. All three argv0 forms, bare, relative and
    // through another path, must give its directory.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string expected = self.parent_path().string() + "/";
    const std::string name = self.filename().string();
    for (const std::string& argv0 : {name, "elsewhere/" + name, "/a/link/to/" + name}) {
        SCOPED_TRACE(argv0);
        EXPECT_EQ(findProgramDirectory(argv0, name), expected);
    }
}

}  // namespace
}  // namespace vortel

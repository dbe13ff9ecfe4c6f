// Going to definitions, finding references, renaming, and the outlines of a
// document and the workspace, over a small program with an include in a
// subfolder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "lsp/features/program_view.h"
#include "lsp/features/requests.h"

namespace vortel::lsp {
namespace {

// Line numbers below are 0-based, as LSP counts them.
const char* const DEFINITIONS =
    "; what the program shares\n"             // 0
    "#define SHIFT(r) sll r, r, 2\n"          // 1
    "#define ITEMS 16\n"                      // 2
    "SCREEN equ $A4400000\n"                  // 3
    "ptr equr t1\n"                           // 4
    "#define PRE my_\n"                       // 5
    "#include \"more.inc\"\n";               // 6

// The trailing comments number lines from 0. The program has a label that only a macro call spells
// (PREloop), a label named like an FPU register (f2), and a macro call inside a word (ITEMS_end).
// Some names also appear in comments and a string.
std::string mainText(const std::string& includePath) {
    return "#include \"" + includePath + "\"\n"  // 0
           " org $80001000\n"                     // 1
           "start lui t0, SCREEN>16\n"            // 2
           " li t2, ITEMS ; ITEMS of the table\n"  // 3
           " SHIFT(t2)\n"                         // 4
           " la ptr, Table ; Table is below\n"    // 5
           " j Later\n"                           // 6
           " nop\n"                               // 7
           " db \"Table\", 0, 0\n"                // 8
           "Later nop\n"                          // 9
           " j PREloop\n"                         // 10
           " nop\n"                               // 11
           "my_loop nop\n"                        // 12
           "f2 nop\n"                             // 13
           " add.s f2, f4, f6\n"                  // 14
           " j f2\n"                              // 15
           " nop\n"                               // 16
           "Table dw start, later\n"              // 17
           "items_end dw ITEMS_end\n";            // 18
}

class Navigation : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per process. All tests of this fixture share it, and TearDown removes it
        // after each one.
        folder_ = std::filesystem::temp_directory_path() /
                  ("vortel-navigation-" + std::to_string(::getpid()));
        // sub is made first, so the files written into it have a folder to go into.
        std::filesystem::create_directories(folder_ / "sub");
        // The root names its include relative to its folder, the other
        // program by its absolute path.
        defs_ = write("sub/defs.inc", DEFINITIONS);
        // Found in the root's folder first, as vortel looks: the one beside
        // the including file is not the one opened.
        more_ = write("more.inc", "; more\n");
        // A decoy with the same name beside defs.inc. Definitions must land on the more.inc in the
        // root's folder instead.
        write("sub/more.inc", "; not this one\n");
        main_ = write("main.asm", mainText("sub/defs.inc"));
        // A second program that reaches defs.inc by its absolute path, used for workspace symbols
        // across programs.
        other_ = write("other.asm", "#include \"" + defs_ + "\"\n lui t0, SCREEN>16\n");
        cache_ = std::make_unique<ProgramCache>(folder_.string() + "/");
        program_ = cache_->get(main_, snapshot_, nullptr);
        ASSERT_NE(program_, nullptr);
        // The include must be part of the analysed program, or every request the tests make in
        // defs_ would fail in textOf.
        ASSERT_TRUE(program_->fileIndex(defs_).has_value());
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& text) {
        const auto path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        // Normalised, so the strings the tests later pass to fileIndex and uriFromPath take the
        // same form for every file.
        return path.lexically_normal().string();
    }

    SourceText textOf(const std::string& path) const {
        // The text is the one the program read. The path must be one of the program's files,
        // because the optional that fileIndex returns is dereferenced here.
        return program_->files()[*program_->fileIndex(path)].text;
    }

    static Json at(std::uint32_t line, std::uint32_t character) {
        // No textDocument: the file a request is about comes from the path given to ask.
        return {{"position", {{"line", line}, {"character", character}}}};
    }

    // Runs `request` on the file at `path` with `params`.
    template <typename Request>
    Json ask(Request request, const std::string& path, const Json& params) const {
        const SourceText text = textOf(path);
        return request(DocumentRequest{program_.get(), path, text, params});
    }

    // Builds one-line ranges only, since every place these tests check lies within a single line.
    static Json location(const std::string& path, std::uint32_t line, std::uint32_t start,
                         std::uint32_t end) {
        return {{"uri", uriFromPath(path)},
                {"range",
                 {{"start", {{"line", line}, {"character", start}}},
                  {"end", {{"line", line}, {"character", end}}}}}};
    }

    std::filesystem::path folder_;
    std::string defs_, main_, other_, more_;
    DocumentSnapshot snapshot_;
    std::unique_ptr<ProgramCache> cache_;
    std::shared_ptr<const ProgramView> program_;
};

// (line, start, end) in one file.
using Place = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;

// A set, so the order of the answer does not matter and a place given twice counts once.
std::set<std::pair<std::string, Place>> placesOf(const Json& locations) {
    std::set<std::pair<std::string, Place>> places;
    for (const Json& location : locations)
        places.emplace(location["uri"].get<std::string>(),
                       Place{location["range"]["start"]["line"].get<std::uint32_t>(),
                             location["range"]["start"]["character"].get<std::uint32_t>(),
                             location["range"]["end"]["character"].get<std::uint32_t>()});
    return places;
}

// Each case gives a position in main and where its definition should be, either in defs.inc or in
// main.
TEST_F(Navigation, DefinitionOfNamesMacrosAndIncludes) {
    struct Case {
        const char* what;
        std::uint32_t line, character;
        bool inDefs;  // else in main
        std::uint32_t toLine, start, end;
    };
    const Case cases[] = {
        {"an equ through the include", 2, 15, true, 3, 0, 6},
        {"a macro without parameters", 3, 9, true, 2, 8, 13},
        {"a macro with parameters", 4, 2, true, 1, 8, 13},
        {"an equr", 5, 5, true, 4, 0, 3},
        {"a forward reference", 6, 4, false, 9, 0, 5},
        {"a name in another case", 17, 17, false, 9, 0, 5},
        {"the definition itself", 17, 2, false, 17, 0, 5},
        {"a macro inside a word", 10, 4, true, 5, 8, 11},
        {"a label named like an FPU register, as an expression", 15, 3, false, 13, 0, 2},
        {"the include line, anywhere on it", 0, 3, true, 0, 0, 0},
        {"the include line, on the name", 0, 15, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ask(definition, main_, at(c.line, c.character)),
                  location(c.inDefs ? defs_ : main_, c.toLine, c.start, c.end));
    }
    // more.inc is named in defs.inc, which lives in sub, yet the answer is the copy in the root's
    // folder.
    EXPECT_EQ(ask(definition, defs_, at(6, 12)), location(more_, 0, 0, 0));
}

TEST_F(Navigation, NoDefinitionWhereNoNameOfTheProgramIs) {
    struct Case {
        const char* what;
        std::uint32_t line, character;
    };
    const Case cases[] = {
        {"a mnemonic", 7, 2},         {"a built-in register", 2, 11}, {"a comment", 5, 17},
        {"a string", 8, 6},           {"a number", 2, 22},           {"past the last line", 40, 0},
        {"an FPU register slot", 14, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(ask(definition, main_, at(c.line, c.character)).is_null());
    }
}

TEST_F(Navigation, ReferencesAcrossTheIncludeWithAndWithoutTheDeclaration) {
    Json params = at(2, 15);  // SCREEN in main
    // With the declaration included, the answer holds the equ in defs.inc as well as the use in
    // main.
    params["context"] = {{"includeDeclaration", true}};
    EXPECT_EQ(placesOf(ask(references, main_, params)),
              (std::set<std::pair<std::string, Place>>{{uriFromPath(defs_), {3, 0, 6}},
                                                       {uriFromPath(main_), {2, 14, 20}}}));
    params["context"]["includeDeclaration"] = false;
    // Asked from the definition in the include: the same name.
    params["position"] = {{"line", 3}, {"character", 2}};
    // Asked from the declaration with includeDeclaration false, only the use in main remains.
    EXPECT_EQ(placesOf(ask(references, defs_, params)),
              (std::set<std::pair<std::string, Place>>{{uriFromPath(main_), {2, 14, 20}}}));
}

TEST_F(Navigation, ReferencesSkipCommentsStringsMacroCallsAndRegisterSlots) {
    struct Case {
        const char* what;
        std::uint32_t line, character;
        std::set<Place> inMain;  // with the declaration
        std::set<Place> inDefs;
    };
    const Case cases[] = {
        {"a label also in a comment and a string", 17, 1, {{5, 9, 14}, {17, 0, 5}}, {}},
        {"a label in any case, forward and back", 9, 1, {{6, 3, 8}, {9, 0, 5}, {17, 16, 21}}, {}},
        {"a label named like an FPU register", 13, 0, {{13, 0, 2}, {15, 3, 5}}, {}},
        // The call in the word is the macro's, not the label's.
        {"a label whose name only a macro call makes", 12, 1, {{12, 0, 7}}, {}},
        {"a label named like a word a macro call starts", 18, 1, {{18, 0, 9}}, {}},
        {"a macro called inside a word", 10, 4, {{10, 3, 6}}, {{5, 8, 11}}},
        {"a macro with parameters", 4, 1, {{4, 1, 6}}, {{1, 8, 13}}},
        {"a macro also named in a comment", 3, 8, {{3, 8, 13}, {18, 13, 18}}, {{2, 8, 13}}},
        {"an equr used as a register", 5, 4, {{5, 4, 7}}, {{4, 0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json params = at(c.line, c.character);
        params["context"] = {{"includeDeclaration", true}};
        std::set<std::pair<std::string, Place>> expected;
        for (const Place& place : c.inMain) expected.emplace(uriFromPath(main_), place);
        for (const Place& place : c.inDefs) expected.emplace(uriFromPath(defs_), place);
        // Every case asks from main, even when the declaration lies in defs.inc.
        EXPECT_EQ(placesOf(ask(references, main_, params)), expected);
    }
}

TEST_F(Navigation, RenameEditsEveryFileThatNamesIt) {
    struct Case {
        const char* what;
        std::uint32_t line, character;
        const char* newName;
        std::set<Place> inMain;
        std::set<Place> inDefs;
    };
    // SCREEN renamed from main must edit both main and defs.inc, each place once.
    const Case cases[] = {
        {"an equ", 2, 16, "Display", {{2, 14, 20}}, {{3, 0, 6}}},
        {"a macro", 3, 8, "TOTAL", {{3, 8, 13}, {18, 13, 18}}, {{2, 8, 13}}},
        {"a label in any case", 6, 3, "After", {{6, 3, 8}, {9, 0, 5}, {17, 16, 21}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json params = at(c.line, c.character);
        params["newName"] = c.newName;
        const Json edit = ask(rename, main_, params);
        std::set<std::pair<std::string, Place>> expected, got;
        for (const Place& place : c.inMain) expected.emplace(uriFromPath(main_), place);
        for (const Place& place : c.inDefs) expected.emplace(uriFromPath(defs_), place);
        // changes maps each file's uri to its edits, and every edit must carry the new name.
        for (const auto& [uri, edits] : edit["changes"].items())
            for (const Json& change : edits) {
                EXPECT_EQ(change["newText"], c.newName);
                got.emplace(uri, Place{change["range"]["start"]["line"].get<std::uint32_t>(),
                                       change["range"]["start"]["character"].get<std::uint32_t>(),
                                       change["range"]["end"]["character"].get<std::uint32_t>()});
            }
        EXPECT_EQ(got, expected);
    }
}

TEST_F(Navigation, RenameRefusesNewNamesThatWouldBreakTheProgram) {
    struct Case {
        const char* newName;
        const char* message;  // a part of the refusal
    };
    // The long name has 31 characters, one over the limit. screen clashes with SCREEN and items
    // with ITEMS, so clashes are found in any case. myITEMS would hold a call of ITEMS.
    const Case cases[] = {
        {"", "the new name is empty"},
        {"a b", "holds a blank"},
        {"a\tb", "holds a tab"},
        {"a:b", "holds ':'"},
        {"a,b", "holds ','"},
        {"a(b", "holds '('"},
        {"a+b", "holds '+'"},
        {"a*b", "holds '*'"},
        {"a<b", "holds '<'"},
        {"a=b", "holds '='"},
        {"a!b", "holds '!'"},
        {"a\"b", "holds '\"'"},
        {"a;b", "holds ';'"},
        {"1st", "starts with '1'"},
        {"$ab", "starts with '$'"},
        {"%ab", "starts with '%'"},
        {"#ab", "starts with '#'"},
        {"-ab", "starts with '-'"},
        {"~ab", "starts with '~'"},
        {"a234567890123456789012345678901", "longer than 30 characters"},
        {"T0", "a built-in register"},
        {"status", "a built-in register"},
        {"PC", "the built-in symbol pc"},
        {"f12", "an FPU register"},
        {"FCSR", "an FPU register"},
        {"v31", "a vector unit register"},
        {"vcc", "a vector unit register"},
        {"SP_STATUS", "an RSP COP0 register"},
        {"screen", "already the name of the symbol 'screen'"},
        {"items", "already the name of the macro 'ITEMS'"},
        {"myITEMS", "contains the name of the macro 'ITEMS'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        Json params = at(2, 1);  // start
        params["newName"] = c.newName;
        try {
            ask(rename, main_, params);
            ADD_FAILURE() << "not refused";
        } catch (const RequestError& error) {
            // Each refusal is thrown as a RequestError with REQUEST_FAILED, and its message names
            // the old name.
            EXPECT_EQ(error.code, REQUEST_FAILED);
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("Cannot rename 'start'"), std::string::npos)
                << error.what();
        }
    }
}

TEST_F(Navigation, RenameOfAMacroRefusesANameTheTextAlreadyHolds) {
    struct Case {
        const char* newName;
        const char* message;
    };
    const Case cases[] = {
        // "Later" would become a call.
        {"Late", "'Late' would be found as a macro call inside the text of main.asm line 7"},
        {"SHIFTED", "contains the name of the macro 'SHIFT'"},
        // A new name that only the renamed text spells is no call of anything else.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        Json params = at(3, 8);  // ITEMS
        params["newName"] = c.newName;
        try {
            ask(rename, main_, params);
            ADD_FAILURE() << "not refused";
        } catch (const RequestError& error) {
            EXPECT_EQ(error.code, REQUEST_FAILED);
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    Json params = at(3, 8);
    params["newName"] = "COUNT_OF";
    // COUNT_OF appears in no text, so the rename goes through and edits two files, main and
    // defs.inc.
    EXPECT_EQ(ask(rename, main_, params)["changes"].size(), 2u);
}

TEST_F(Navigation, PrepareRenameNamesTheWordOrRefuses) {
    EXPECT_EQ(ask(prepareRename, main_, at(6, 5)),
              (Json{{"range", location(main_, 6, 3, 8)["range"]}, {"placeholder", "Later"}}));
    // Inside PREloop the name found is the macro PRE, at columns 3 to 6.
    EXPECT_EQ(ask(prepareRename, main_, at(10, 4)),
              (Json{{"range", location(main_, 10, 3, 6)["range"]}, {"placeholder", "PRE"}}));
    struct Case {
        const char* what;
        std::uint32_t line, character;
        const char* message;
    };
    const Case cases[] = {
        {"a built-in register", 2, 11, "'t0' is a built-in register, not a name of the program"},
        {"a mnemonic", 2, 7, "'lui' is a mnemonic or directive, not a name of the program"},
        {"a directive", 1, 2, "'org' is a mnemonic or directive"},
        {"an FPU register in its slot", 14, 11, "'f4' is an FPU register"},
        {"a comment", 5, 18, "there is no name here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both requests must refuse the same positions with the same message.
        for (auto request : {prepareRename, rename}) {
            Json params = at(c.line, c.character);
            params["newName"] = "fresh";
            try {
                ask(request, main_, params);
                ADD_FAILURE() << "not refused";
            } catch (const RequestError& error) {
                EXPECT_EQ(error.code, REQUEST_FAILED);
                EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                    << error.what();
            }
        }
    }
}

TEST_F(Navigation, DocumentSymbolsAreTheDocumentsOwnNamesAsWritten) {
    struct Expected {
        std::string name;
        int kind;
        std::uint32_t line, start, end;
    };
    // Symbols come in the order the file writes them. selectionRange covers the name itself, and
    // range starts on the same line.
    const auto check = [&](const std::string& path, const std::vector<Expected>& expected) {
        const Json symbols = ask(documentSymbols, path, Json{{"textDocument", {{"uri", uriFromPath(path)}}}});
        ASSERT_EQ(symbols.size(), expected.size()) << symbols.dump();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(symbols[i]["name"], expected[i].name);
            EXPECT_EQ(symbols[i]["kind"], expected[i].kind);
            EXPECT_EQ(symbols[i]["selectionRange"],
                      location(path, expected[i].line, expected[i].start, expected[i].end)["range"]);
            EXPECT_EQ(symbols[i]["range"]["start"]["line"], expected[i].line);
        }
    };
    // Kinds are LSP SymbolKind numbers: 25 Operator for macros, 14 Constant for equ, 13 Variable
    // for equr, and 12 Function for labels.
    check(defs_, {{"SHIFT", 25, 1, 8, 13},
                  {"ITEMS", 25, 2, 8, 13},
                  {"SCREEN", 14, 3, 0, 6},
                  {"ptr", 13, 4, 0, 3},
                  {"PRE", 25, 5, 8, 11}});
    // Only main's own labels appear, nothing from defs.inc, even though main includes it.
    check(main_, {{"start", 12, 2, 0, 5},
                  {"Later", 12, 9, 0, 5},
                  {"my_loop", 12, 12, 0, 7},
                  {"f2", 12, 13, 0, 2},
                  {"Table", 12, 17, 0, 5},
                  {"items_end", 12, 18, 0, 9}});
}

TEST_F(Navigation, WorkspaceSymbolsMatchAQueryInAnyCaseOncePerPlace) {
    const auto other = cache_->get(other_, snapshot_, nullptr);
    ASSERT_NE(other, nullptr);
    const std::vector<std::shared_ptr<const ProgramView>> programs{program_, other};
    // Collects name@uri pairs in a multiset, so a name returned twice would show up twice.
    const auto names = [&](const std::string& query) {
        std::multiset<std::string> found;
        for (const Json& symbol : workspaceSymbols(programs, {{"query", query}}))
            found.insert(symbol["name"].get<std::string>() + "@" +
                         symbol["location"]["uri"].get<std::string>());
        return found;
    };
    // Both programs include defs.inc: its names come once.
    EXPECT_EQ(names("scr"), (std::multiset<std::string>{"SCREEN@" + uriFromPath(defs_)}));
    // TAB finds Table, so matching ignores case.
    EXPECT_EQ(names("TAB"), (std::multiset<std::string>{"Table@" + uriFromPath(main_)}));
    // item matches both ITEMS in defs.inc and items_end in main, as a part of each name.
    EXPECT_EQ(names("item"), (std::multiset<std::string>{"ITEMS@" + uriFromPath(defs_),
                                                        "items_end@" + uriFromPath(main_)}));
    EXPECT_TRUE(names("nothing like it").empty());
    // The empty query matches everything. defs.inc's five names, counted once, plus main's six
    // labels make 11; other.asm defines no names of its own.
    EXPECT_EQ(names("").size(), 11u);
}

}  // namespace
}  // namespace vortel::lsp

namespace vortel::lsp {
namespace {

// A name that is also a register of the RSP counts where the line's
// instruction set reads it as an expression, not in the slot that wants the
// register.
TEST_F(Navigation, RegisterSlotsFollowTheInstructionSetOfTheLine) {
    const std::string rsp = write("rsp.asm",
                                  "vcc equ 1\n"              // 0
                                  "sp_status equ 4\n"        // 1
                                  " rsp\n"                   // 2
                                  " cfc2 t0, vcc\n"          // 3
                                  " mtc0 t0, sp_status\n"    // 4
                                  " addi t1, t0, vcc\n"      // 5
                                  " cpu\n"                   // 6
                                  " mtc0 t0, sp_status\n"    // 7
                                  " lui t0, vcc\n");         // 8
    const auto view = cache_->get(rsp, snapshot_, nullptr);
    ASSERT_NE(view, nullptr);
    // The test takes files()[0] as the text of rsp.asm, the root of this program.
    const SourceText text = view->files()[0].text;
    const auto placesFrom = [&](std::uint32_t line, std::uint32_t character) {
        Json params = at(line, character);
        params["context"] = {{"includeDeclaration", true}};
        return placesOf(references(DocumentRequest{view.get(), rsp, text, params}));
    };
    const std::string uri = uriFromPath(rsp);
    EXPECT_EQ(placesFrom(0, 1), (std::set<std::pair<std::string, Place>>{
                                    {uri, {0, 0, 3}}, {uri, {5, 14, 17}}, {uri, {8, 9, 12}}}));
    EXPECT_EQ(placesFrom(1, 1),
              (std::set<std::pair<std::string, Place>>{{uri, {1, 0, 9}}, {uri, {7, 10, 19}}}));
}

TEST_F(Navigation, ADocumentOfNoProgramStillHasItsOutlineAndIncludes) {
    // A document that no program holds, so the features can work from its text and path alone.
    const SourceText text("#include \"sub/defs.inc\"\n"
                          "#define TWICE(x) x+x\n"
                          "Limit equ 3\n"
                          "base equr t2\n"
                          "Entry nop ; not a label: Later\n");
    const std::string path = (folder_ / "loose.asm").string();
    const auto ask = [&](auto request, const Json& params) {
        return request(DocumentRequest{nullptr, path, text, params});
    };
    const Json symbols = ask(documentSymbols, Json::object());
    std::vector<std::pair<std::string, int>> got;
    for (const Json& symbol : symbols)
        got.emplace_back(symbol["name"].get<std::string>(), symbol["kind"].get<int>());
    // The outline still lists each kind of name. Later in the comment is no symbol.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                       {"TWICE", 25}, {"Limit", 14}, {"base", 13}, {"Entry", 12}}));
    // Beside the document, as vortel would look first.
    EXPECT_EQ(ask(definition, at(0, 2)), location(defs_, 0, 0, 0));
    // Without a program, the name Limit has no definition to go to, even on its own line.
    EXPECT_TRUE(ask(definition, at(2, 1)).is_null());
    try {
        // Renaming needs a program, so prepareRename refuses here.
        ask(prepareRename, at(2, 1));
        ADD_FAILURE() << "not refused";
    } catch (const RequestError& error) {
        EXPECT_EQ(error.code, REQUEST_FAILED);
        EXPECT_NE(std::string(error.what()).find("belongs to no program"), std::string::npos);
    }
}

}  // namespace
}  // namespace vortel::lsp

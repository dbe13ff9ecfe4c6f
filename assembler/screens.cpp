/*
 * Prints the usage screen in two pages separated by a key wait, and the about screen with its
 * box-drawn logo and credits. printUsage ends two lines according to the terminal width it is
 * given.
 */
#include "assembler/screens.h"

#include "assembler/version.h"

namespace vortel {

void printUsage(std::ostream& out, const std::string& programPath, ConsoleKey& key,
                std::optional<unsigned> terminalColumns) {
    // At a width of 100, nothing wraps the two 80-character lines, so they get "\n". At 80 the
    // wrap ends them, and with no width known the text goes out exactly as written.
    const char* fullLineEnd = terminalColumns && *terminalColumns != 80 ? "\n" : "";
    out << "Syntax is:\n" << programPath << " <asm file> [optional switches]\n";
    out << "<asm file>:         The file containing the assembly source. If no extension\n"
           "                    is used, .asm is assumed.\n"
           "-o<bin output>:     Use this switch to specify the name of the binary output\n"
           "                    file. If this switch is not used, the source file name,\n"
           "                    with a .bin extension, will be used. If no extension is\n"
           "                    used, .bin is assumed.\n"
           "-h<header file>:    Use this switch to cause the generation of a header file,\n"
           "                    which will be written with the values of any defined labels\n"
           "                    in the program and an incbin instruction at the bottom to\n"
           "                    include the assembled code. An assert statement is placed at"
        << fullLineEnd
        << "                    the top of the file, causing the assembler to check that the"
        << fullLineEnd
        << "                    preassembled code is at the proper location in the program.\n"
           "                    If no file name is given, the source file name with a .h\n"
           "                    extension is used. If no extension is given, .h is assumed.\n"
           "-r:                 This switch causes the output to be a complete, extended,\n"
           "                    checksummed N64 ROM image. The assembler expects the N64\n"
           "                    boot header to be in a file called \"header\" in either the\n"
           "                    same directory as the source or the assembler.\n";
    // The first page is flushed before blocking on the key so that it is on screen while the run
    // waits; the rest follows the key press.
    out.flush();
    key.waitForKey();
    out << "-s:                 This switch sends the N64 ROM image to a V64jr backup unit.\n"
           "                    -s activates the -r switch automatically.\n"
           "-about or -credits  Gives some information about the program and those who made\n"
           "                    it possible.\n";
}

void printAbout(std::ostream& out) {
    // Code page 437 box drawing, written as UTF-8; every line is 55 characters.
    static constexpr const char* LOGO[] = {
        "╔═════════════════════════════════════════════════════╗",
        "║                                                     ║",
        "║    │   │   ┌───┐   ┌───┐   ──┬──   ┌────   │        ║",
        "║    │   │   │   │   ├──┬┘     │     ├───    │        ║",
        "║    └┐ ┌┘   │   │   │  └┐     │     │       │        ║",
        "║     └─┘    └───┘   │   │     │     └────   └────    ║",
        "╟─────────────────────────────────────────────────────╢",
        "║      MIPS R4300i assembler for the Nintendo 64      ║",
        "╚══════════════╤═══════════════════════╤══════════════╝",
    };
    // The same thirteen spaces go before every logo line and before both lines of the maker's box,
    // so the box keeps its place under the logo.
    static constexpr const char* LOGO_INDENT = "             ";
    // The hanging lines written next put their bars at columns 15 and 39 of a logo line, under the
    // two junctions: 15 spaces, a bar, then 23 characters of name with one space on each side.
    for (const char* line : LOGO) out << LOGO_INDENT << line << '\n';
    // The maker's box hangs from the two junctions of the bottom edge.
    out << LOGO_INDENT << "               │ the vortel developers │\n"
        << LOGO_INDENT << "               └───────────────────────┘\n\n";
    // Each credit label is padded so that every name starts at column 34.
    out << "Program:                          the vortel developers\n"
           "Opcode list:                      the vortel developers\n"
           "Checksum calculation routine:     the vortel developers\n"
           "V64jr send routine:               the vortel developers\n"
           "Expression evaluator debugging:   the vortel developers\n\n";
    out << "Version " << VERSION_TEXT << " compiled " << BUILD_DATE_TEXT << "\n\n";
    out << "                vortel is an original program: use it, share it, study it.\n"
           "                              Happy hacking on the N64!\n";
    out << "\nThanks for keeping the N64 scene alive!";
}

}  // namespace vortel

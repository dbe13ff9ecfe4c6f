/*
 * Parses the command line into RunOptions, then fills in any output, header and dependency name
 * not given, from the source and output names. All extension handling looks only at the file name
 * after the last '/'.
 */
#include "assembler/run_options.h"

namespace vortel {

namespace {

// Where the file name starts: after the last '/', so that a dot in a directory
// ("./", "../", "v1.2/") never counts. A backslash is an ordinary character.
std::size_t fileNameStart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string applyDefaultExtension(const std::string& argument) {
    // "dir.v1/prog" has no dot after the slash, so it becomes "dir.v1/prog.asm"; "prog.s" is kept
    // as it is.
    return argument.find('.', fileNameStart(argument)) == std::string::npos ? argument + ".asm"
                                                                           : argument;
}

std::string dependencyFileName(const std::string& outputName) {
    const std::size_t dot = outputName.rfind('.');
    // The cut is at the last dot: "out.v1.bin" gives "out.v1.d", and "build.x/out" gives
    // "build.x/out.d".
    const bool hasExtension = dot != std::string::npos && dot >= fileNameStart(outputName);
    return (hasExtension ? outputName.substr(0, dot) : outputName) + ".d";
}

std::string replaceFromFirstDot(const std::string& name, const std::string& extension) {
    const std::size_t dot = name.find('.', fileNameStart(name));
    // The cut is at the first dot: "game.v2.asm" with "bin" gives "game.bin", and "game" gives
    // "game.bin".
    return (dot == std::string::npos ? name + "." : name.substr(0, dot + 1)) + extension;
}

CommandLineRequest parseCommandLine(const std::vector<std::string>& arguments,
                                    RunOptions& options) {
    for (const std::string& argument : arguments) {
        // Returns at once, so no argument after it is examined.
        if (argument == "-about" || argument == "-credits") return CommandLineRequest::ShowAbout;
        const bool isOption = argument.size() >= 2 && argument[0] == '-';
        const char letter = isOption ? argument[1] : '\0';
        if (letter == 'o') {
            options.outputName = argument.substr(2);
        } else if (letter == 'h') {
            // A bare -h clears a name from an earlier -h, so that the name is derived from the
            // source at the end.
            options.makeHeader = true;
            if (argument.size() > 2)
                options.headerName = argument.substr(2);
            else
                options.headerName.reset();
        } else if (letter == 'd') {
            options.makeDependencies = true;
            if (argument.size() > 2)
                options.dependencyName = argument.substr(2);
            else
                options.dependencyName.reset();
        } else if (letter == 'r') {
            options.romImage = true;
        } else if (letter == 's') {
            options.sendImage = true;
            options.romImage = true;
        } else {
            // Anything that is not a recognized option becomes the source name, including an
            // unknown switch ("-x" gives "-x.asm"); a later one replaces an earlier one.
            options.sourceName = applyDefaultExtension(argument);
        }
    }
    if (!options.sourceName) return CommandLineRequest::ShowUsage;
    // Names are derived only after all arguments are read, so the order of the switches does not
    // matter. The header name comes from the source, and the dependency name from the output.
    if (!options.outputName) options.outputName = replaceFromFirstDot(*options.sourceName, "bin");
    if (options.makeHeader && !options.headerName)
        options.headerName = replaceFromFirstDot(*options.sourceName, "h");
    if (options.makeDependencies && !options.dependencyName)
        options.dependencyName = dependencyFileName(*options.outputName);
    return CommandLineRequest::Assemble;
}

}  // namespace vortel

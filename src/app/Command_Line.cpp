/*
 * Turns the program's arguments into one CommandLine value, or into an error text. The arguments
 * are read once from left to right; an option with a value takes the argument after it, and a word
 * that is no option becomes the game file. Nothing is carried out or opened here: the result only
 * says what was asked for.
 */
#include "app/Command_Line.h"

#include <charconv>

namespace quillon {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to its source file.
const char* const kUsage =
    "usage: quillon [options] [GAME]\n"
    "  GAME               a game file: a finished game executable or any file holding game\n"
    "                     data; without it the runner searches its own executable\n"
    "  --headless         no visible window and no sound device; message boxes print to\n"
    "                     standard error and take their default answer\n"
    "  --max-steps N      end the game after N steps\n"
    "  --secure           force secure mode on\n"
    "  --record FILE      write every input event the game sees, with its step, to FILE\n"
    "  --replay FILE      feed the input of a recording back at the same steps instead\n"
    "                     of the keyboard, mouse and joysticks\n"
    "  --list-functions | --list-variables | --list-constants\n"
    "                     print the built-in registry and exit\n"
    "  --version, --help\n";

// The first mistake ends the parsing, even after --help or --version. When several actions are
// given the last one wins. `error` is written only on failure.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--headless") {
            line.headless = true;
        } else if (arg == "--secure") {
            line.secure = true;
        } else if (arg == "--max-steps") {
            if (i + 1 == args.size()) {
                error = "--max-steps needs a number";
                return std::nullopt;
            }
            const std::string& value = args[++i];
            long long steps = 0;
            const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), steps);
            // The whole value must be used up: "12x" stops at the x and is refused, as are "-5"
            // and a number too large for long long. 0 is accepted and differs from an unset
            // max_steps.
            if (status != std::errc() || end != value.data() + value.size() || steps < 0) {
                error = "--max-steps needs a whole number of at least 0, not '" + value + "'";
                return std::nullopt;
            }
            line.max_steps = steps;
        } else if (arg == "--record" || arg == "--replay") {
            if (i + 1 == args.size()) {
                error = arg + " needs a file name";
                return std::nullopt;
            }
            (arg == "--record" ? line.record : line.replay) = args[++i];
            // Tested after either option, so the pair is caught in both orders.
            if (!line.record.empty() && !line.replay.empty()) {
                error = "--record and --replay cannot be used together";
                return std::nullopt;
            }
        } else if (arg == "--list-functions") {
            line.action = CommandLine::Action::ListFunctions;
        } else if (arg == "--list-variables") {
            line.action = CommandLine::Action::ListVariables;
        } else if (arg == "--list-constants") {
            line.action = CommandLine::Action::ListConstants;
        } else if (arg == "--version") {
            line.action = CommandLine::Action::Version;
        } else if (arg == "--help" || arg == "-h") {
            // A lone "-" is too short for this test and is taken as a game file name.
            line.action = CommandLine::Action::Help;
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        } else if (line.game.empty()) {
            line.game = arg;
        } else {
            error = "only one game file can be given";
            return std::nullopt;
        }
    }
    return line;
}

}  // namespace quillon

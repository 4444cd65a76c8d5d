// The program's own command-line options, --help and --version, answered before any window or
// display connection exists.
#pragma once

#include <optional>

namespace telmaro {

// When argv asks for --help (or -h) or --version, prints the text to standard output (the help
// in Japanese under a Japanese UTF-8 locale, see messageLanguage) and gives the exit status; otherwise gives nothing and prints nothing (other arguments are Qt's).
std::optional<int> answerCommandLine(int argc, char** argv);

}  // namespace telmaro

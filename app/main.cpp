/*
 * Parses the arguments after the program name, then runs the program and returns its result as the
 * exit code; bad options print the error and help to stderr.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  zindle::app::ParseResult parsed = zindle::app::ParseOptions(args);
  if (!parsed.ok()) {
    std::fprintf(stderr, "zindle: %s\n%s", parsed.error.c_str(), zindle::app::HelpText().c_str());
    return zindle::app::kUsageExitCode;
  }
  if (parsed.options.help) {
    std::fputs(zindle::app::HelpText().c_str(), stdout);
    return 0;
  }
  return zindle::app::RunProgram(parsed.options);
}

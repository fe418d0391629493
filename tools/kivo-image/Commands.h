#pragma once

// Subcommands of kivo-image. Each takes the arguments after its name and returns the process
// exit status; errors are printed to stderr as "kivo-image: FILE: reason".

#include <string>
#include <vector>

using Args = std::vector<std::string>;

int RunInfo(const Args& args);
int RunConvert(const Args& args);
int RunApply(const Args& args);
int RunFilter(const Args& args);
int RunGallery(const Args& args);
int RunFrame(const Args& args);
int RunBorder(const Args& args);
int RunExif(const Args& args);
int RunOwn(const Args& args);
int RunGradient(const Args& args);
int RunLayers(const Args& args);
int RunBatchCommand(const Args& args);
// The dialogs' own results (built with the editor: they draw and compose through Qt).
int RunAdjust(const Args& args);
int RunCompress(const Args& args);
int RunText(const Args& args);
int RunWatermark(const Args& args);

// Prints "kivo-image: <subject>: <reason>" and returns 1.
int Fail(const std::string& subject, const std::string& reason);
// Prints "kivo-image <command>: <reason>" and the usage to stderr, and returns 2 (bad arguments).
int UsageError(const std::string& command, const std::string& reason, const char* usage);
// When args ask for help (--help, -h): prints the usage to stdout and returns true.
bool WantsHelp(const Args& args, const char* usage);
// Parses a whole decimal integer; false when the text is not one.
bool ParseInt(const std::string& text, int* value);

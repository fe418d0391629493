// adjust, compress, text and watermark make what the editor's dialogs make, through the editor's
// own drawing and composing code, which needs Qt. They live in kivo-image-dialogs beside this
// program (built with the editor), so the other subcommands start without loading Qt.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Commands.h"

namespace {

int RunInDialogsProgram(const char* command, const Args& args) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, size_t(n)) : std::string();
    path = path.substr(0, path.find_last_of('/') + 1) + "kivo-image-dialogs";
    std::vector<char*> argv;
    argv.push_back(path.data());
    argv.push_back(const_cast<char*>(command));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    return Fail(command, "needs " + path + " (built with the editor): " + std::strerror(errno));
}

}  // namespace

int RunAdjust(const Args& args) { return RunInDialogsProgram("adjust", args); }
int RunCompress(const Args& args) { return RunInDialogsProgram("compress", args); }
int RunText(const Args& args) { return RunInDialogsProgram("text", args); }
int RunWatermark(const Args& args) { return RunInDialogsProgram("watermark", args); }

#pragma once

#include <string>

// The reason a library call failed, in the words the editor shows its users (UTF-8; the Korean
// texts, or their translation in the language installed); the library's own L_StatusText stays
// English for the command-line tools.
std::string StatusTextKo(int status);

#pragma once

// The reason a library call failed, in the words the editor shows its users (UTF-8 Korean); the
// library's own L_StatusText stays English for the command-line tools.
const char* StatusTextKo(int status);

#pragma once

// A plug-in library loaded by name for one call and closed again (RAII). The name is looked for
// in the program's own folder first, then through the system's library search; a copy found
// through a relative search entry (the current folder) is refused, and names with a folder in
// them are not loaded at all.

#include <string>

class TPluginLibrary {
public:
    explicit TPluginLibrary(const std::string& name);
    ~TPluginLibrary();
    TPluginLibrary(const TPluginLibrary&) = delete;
    TPluginLibrary& operator=(const TPluginLibrary&) = delete;

    // The export, or null when the library or the export is missing.
    void* Symbol(const char* name) const;
    void* Handle = nullptr;
};

// The folder of the running program, without a trailing "/".
std::string ProgramFolder();

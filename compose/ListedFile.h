#pragma once

#include <QString>

// A file a dialog lists from a content folder: where it is, and what the list knows it by (a
// frame's name, a border's category, an accessory's name). Kept apart, so either may hold any
// character.
struct TListedFile {
    QString Path;
    QString Label;
    bool operator==(const TListedFile&) const = default;
};

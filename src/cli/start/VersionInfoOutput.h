#pragma once

// The lines of `telva-cli version-info` made without Qt, byte for byte those the command with Qt
// writes: what the small telva-cli prints when it serves the command itself.

#include "licence/PeVersionReader.h"

#include <string>
#include <string_view>

namespace telva::cli {

// True when Qt would take the argument as the very same bytes: well-formed UTF-8 (no
// surrogate, no overlong form, nothing past U+10FFFF) that does not start with a byte order
// mark, which Qt drops from an argument. Anything else the command with Qt reads its own way.
bool ReadsAsItsOwnBytes(std::string_view argument);

// The name as standard error shows it: C0 and C1 controls, DEL and the line and paragraph
// separators escaped (\n, \x1b, \u2028). `name` is well-formed UTF-8.
std::string EscapedName(std::string_view name);

// One JSON object for one file: its name, whether it has version information, the translation
// and the eight fields. `file` is well-formed UTF-8; an unpaired surrogate of a field is written
// as U+FFFD, as Qt's UTF-8 encoder does.
std::string VersionInfoLine(std::string_view file, const PeVersionReading& reading);

} // namespace telva::cli

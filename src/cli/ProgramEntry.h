#pragma once

// The commands with Qt live in libtelva-cli.so; the small telva-cli serves `version-info FILE...`
// itself and loads the library for everything else, calling this with its own arguments.
extern "C" __attribute__((visibility("default"))) int TelvaCliMain(int argc, char* argv[]);

namespace telva::cli {

inline constexpr const char* ProgramEntryName = "TelvaCliMain";
inline constexpr const char* ProgramLibraryName = "libtelva-cli.so";

} // namespace telva::cli

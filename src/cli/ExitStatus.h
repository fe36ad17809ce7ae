#pragma once

// Without Qt's headers: the small telva-cli that serves version-info shares these.
class QString;

namespace telva::cli {

// Exit statuses of every command, after the sysexits convention; ExitStatusHelp documents
// them for --help and the README repeats it.
constexpr int ExitOk = 0;
// The scan ran to its end but could not read everything (its warnings say what and why):
// the lists and the report are written, and the JSON says "complete": false.
constexpr int ExitIncomplete = 3;
constexpr int ExitUsage = 64;
constexpr int ExitDataError = 65;
constexpr int ExitNoInput = 66;
constexpr int ExitUnavailable = 69;
constexpr int ExitCannotCreate = 73;
constexpr int ExitIoError = 74;

QString ExitStatusHelp();

} // namespace telva::cli

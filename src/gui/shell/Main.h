#pragma once

namespace telva {

// The program's start-up sequence; gives the process's exit code.
int Main(int argc, char* argv[]);

} // namespace telva

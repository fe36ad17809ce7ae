// telva-cli as started: the C++ runtime and the version-resource reader only. It answers
// `version-info FILE...` itself, on several threads, and hands every other command line to the
// program with Qt in libtelva-cli.so, so that a list of programs is read without loading Qt.

#include "ExitStatus.h"
#include "ProgramEntry.h"
#include "VersionInfoOutput.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace telva;
using namespace telva::cli;

// Below this many files a thread costs more to start than it saves.
constexpr std::size_t FilesPerThread = 64;
constexpr unsigned MaxThreads = 8;
constexpr std::size_t FilesPerTake = 16;

// Plain file names after the command: the only command line served here. An option, an empty
// argument or a name Qt would read otherwise goes to the program with Qt.
bool ServedHere(int argc, char* argv[])
{
    if (argc < 3 || std::string_view(argv[1]) != "version-info")
        return false;
    return std::all_of(argv + 2, argv + argc, [](const char* argument) {
        const std::string_view text(argument);
        return !text.empty() && text.front() != '-' && ReadsAsItsOwnBytes(text);
    });
}

// 0 when every byte was written, else the errno of the write that failed.
int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// The processors the machine leaves idle, by the load average of the last minute: on a busy
// machine a helper that waits for a processor holds back every line after its files, so there
// are helpers only for the idle ones.
unsigned IdleProcessors()
{
    const unsigned processors = std::max(1U, std::thread::hardware_concurrency());
    const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return processors;
    std::array<char, 128> text {};
    const ssize_t got = ::read(fd, text.data(), text.size());
    ::close(fd);
    double load = 0; // "0.52 0.58 0.59 3/1234 5678": the first field
    if (got <= 0 || std::from_chars(text.data(), text.data() + got, load).ec != std::errc())
        return processors;
    return load + 1 >= processors ? 1 : processors - static_cast<unsigned>(load);
}

struct FileLine {
    std::string Line;
    bool Readable = false;
};

// One JSON object per file, in the order given. Exit 0 when every file could be read (with or
// without version information), 66 when at least one could not be opened; its line still appears.
int ServeVersionInfo(const std::vector<const char*>& files)
{
    std::vector<FileLine> lines(files.size());
    std::atomic<std::size_t> next {0};
    const auto readFiles = [&] {
        for (;;) {
            const std::size_t first = next.fetch_add(FilesPerTake);
            if (first >= files.size())
                return;
            for (std::size_t i = first; i < std::min(first + FilesPerTake, files.size()); ++i) {
                const PeVersionReading reading = ReadPeVersionFromFile(files[i]);
                lines[i] = {VersionInfoLine(files[i], reading), reading.FileReadable};
            }
        }
    };
    const auto wanted = static_cast<unsigned>(
        std::min<std::size_t>({IdleProcessors(), MaxThreads, (files.size() + FilesPerThread - 1) / FilesPerThread}));
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back(readFiles);
        } catch (const std::system_error&) {
            break; // the files still get read, by fewer threads
        }
    }
    readFiles();
    for (std::thread& helper : helpers)
        helper.join();

    std::string out;
    std::string err;
    int status = ExitOk;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!lines[i].Readable) {
            err += "telva-cli version-info: cannot read " + EscapedName(files[i]) + '\n';
            status = ExitNoInput;
        }
        out += lines[i].Line;
        out += '\n';
    }
    WriteAll(STDERR_FILENO, err);
    // Lines cut short by a full disc are no answer, as the program with Qt says.
    if (const int failure = WriteAll(STDOUT_FILENO, out); failure != 0) {
        WriteAll(STDERR_FILENO, std::string("telva-cli version-info: standard output: ") + std::strerror(failure) + '\n');
        return ExitIoError;
    }
    return status;
}

// The folder of this executable, whatever name or link it was started by.
std::string ProgramFolder()
{
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return ".";
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The library beside the executable (the build tree) or in lib/telva of the same prefix.
int HandOver(int argc, char* argv[])
{
    const std::string folder = ProgramFolder();
    std::string library;
    for (const char* below : {"/", "/../lib/telva/"}) {
        library = folder + below + ProgramLibraryName;
        if (::access(library.c_str(), F_OK) == 0)
            break;
    }
    void* handle = ::dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
    const auto entry
        = handle == nullptr ? nullptr : reinterpret_cast<decltype(&TelvaCliMain)>(::dlsym(handle, ProgramEntryName));
    if (entry == nullptr) {
        const char* reason = ::dlerror();
        const std::string message = std::string("telva-cli: cannot load ") + library + ": "
            + (reason != nullptr ? reason : "no entry point") + '\n';
        WriteAll(STDERR_FILENO, message);
        return ExitUnavailable;
    }
    return entry(argc, argv);
}

} // namespace

int main(int argc, char* argv[])
{
    if (ServedHere(argc, argv))
        return ServeVersionInfo(std::vector<const char*>(argv + 2, argv + argc));
    return HandOver(argc, argv);
}

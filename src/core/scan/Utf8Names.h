#pragma once

#include <clocale>

namespace telva {

// libarchive converts entry names to the locale's character set, which loses every non-ASCII
// name under LANG=C. While one of these lives, the calling thread's character set is UTF-8
// whatever the process locale is: names stored as Unicode (the ZIP UTF-8 flag and Unicode path
// field, Joliet, 7-Zip, RAR 5) arrive as UTF-8 and the others as their stored bytes.
class ScopedUtf8Names final {
public:
    ScopedUtf8Names();
    ~ScopedUtf8Names();
    ScopedUtf8Names(const ScopedUtf8Names&) = delete;
    ScopedUtf8Names& operator=(const ScopedUtf8Names&) = delete;

private:
    locale_t previous_ = nullptr;
};

} // namespace telva

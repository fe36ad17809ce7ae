#include "scan/Utf8Names.h"

#include <initializer_list>

namespace telva {
namespace {

// Made once for the process and never freed: every archive read switches to it.
locale_t Utf8Locale()
{
    static const locale_t utf8 = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            if (const locale_t found = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr)))
                return found;
        }
        return static_cast<locale_t>(nullptr);
    }();
    return utf8;
}

} // namespace

ScopedUtf8Names::ScopedUtf8Names()
{
    if (const locale_t utf8 = Utf8Locale(); utf8 != nullptr)
        previous_ = ::uselocale(utf8);
}

ScopedUtf8Names::~ScopedUtf8Names()
{
    if (previous_ != nullptr)
        ::uselocale(previous_);
}

} // namespace telva

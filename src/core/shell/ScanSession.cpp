#include "shell/ScanSession.h"

namespace telva {

ScanSession& Session()
{
    static ScanSession session;
    return session;
}

} // namespace telva

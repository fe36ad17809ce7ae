#include "shell/FileTable.h"

#include <cerrno>
#include <climits>
#include <linux/close_range.h>
#include <sched.h>
#include <unistd.h>
// This C library's header declares its functions without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

namespace telva {

namespace {

// Closes every handle of the calling thread's table from 3 on, but `kept`.
void CloseAllBut(int kept)
{
    if (kept > 3)
        ::close_range(3, static_cast<unsigned>(kept) - 1, 0);
    ::close_range(static_cast<unsigned>(kept < 3 ? 3 : kept + 1), UINT_MAX, 0);
}

} // namespace

ProcessFiles::ProcessFiles()
{
    // Fetching from the table is checked on a handle of the table itself; a system or a sandbox
    // without it leaves every thread in the process's table. close_range with nothing in the
    // range tells whether the moved thread can drop the copies it gets.
    const int self = ::pidfd_open(::getpid(), 0);
    if (self < 0)
        return;
    const int fetched = ::pidfd_getfd(self, self, 0);
    if (fetched < 0 || ::close_range(UINT_MAX, UINT_MAX, 0) != 0) {
        if (fetched >= 0)
            ::close(fetched);
        ::close(self);
        return;
    }
    ::close(fetched);
    self_ = self;
}

ProcessFiles::~ProcessFiles()
{
    if (self_ >= 0)
        ::close(self_);
}

bool ProcessFiles::UseOwnTable() const
{
    if (self_ < 0 || ::unshare(CLONE_FILES) != 0)
        return false;
    // The new table is a copy of the process's: the copies are dropped (the files stay open in
    // the process's table), so that a pipe or a connection the process closes is not kept open here.
    CloseAllBut(self_);
    return true;
}

int ProcessFiles::Fetch(int fd) const
{
    int fetched = -1;
    do
        fetched = ::pidfd_getfd(self_, fd, 0);
    while (fetched < 0 && errno == EINTR);
    return fetched;
}

void UseOwnFileTable()
{
    if (::unshare(CLONE_FILES) == 0)
        CloseAllBut(-1);
}

} // namespace telva

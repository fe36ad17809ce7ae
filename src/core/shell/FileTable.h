#pragma once

namespace telva {

// Threads that open and close a file for every file they read give themselves a table of open
// files of their own: in the process's one table, every open and every close takes a lock that
// all the others' opens and closes queue on, and readers of many small files spend more time
// queueing there than reading.
//
// Made on a thread of the process's own table; what it opens there it closes there, so it is
// destroyed on such a thread too.
class ProcessFiles final {
public:
    ProcessFiles();
    ~ProcessFiles();
    ProcessFiles(const ProcessFiles&) = delete;
    ProcessFiles& operator=(const ProcessFiles&) = delete;

    // Moves the calling thread to a table of its own that holds only the standard streams and
    // the means to fetch from the process's table. False where the system does not allow all of
    // that: the thread then keeps the process's table, and Fetch is not to be called.
    bool UseOwnTable() const;
    // On a thread that moved: a handle of its own to what `fd` is in the process's table (the
    // caller closes it); -1 with errno set when that cannot be had.
    int Fetch(int fd) const;

private:
    int self_ = -1; // a handle to this process, in the process's table and in each moved thread's
};

// Moves the calling thread to a table of its own that holds only the standard streams, for a
// thread that opens everything it reads by path; where that is not allowed it keeps the
// process's table.
void UseOwnFileTable();

} // namespace telva

#pragma once

#include "scan/ContainerFormats.h"
#include "scan/ContentProbe.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace telva {

// Probes files on worker threads while the walk goes on: opening every file of a disc one after
// the other would make the walk several times slower than the listing alone. Only what the scan
// acts on is kept: programs, installer formats that cannot be opened, and containers to expand
// (a self-extractor's embedded archive is looked for here too, as that means reading far into it).
class ContentProbePool final {
public:
    explicit ContentProbePool(int threads = DefaultThreads());
    ~ContentProbePool();
    ContentProbePool(const ContentProbePool&) = delete;
    ContentProbePool& operator=(const ContentProbePool&) = delete;

    struct Finding {
        QString Listed;
        ContentProbeResult Result;
        QByteArray Path; // as submitted
        // A container other than ZIP to expand, found at the file's start or inside a program;
        // Kind Unknown when there is none. ZIP archives are opened by their names, as before.
        ContainerChoice Container;
        int Depth = 0; // as submitted
        bool ContainersOnly = false; // as submitted
    };

    // Queues the file at `path` (exact bytes) for probing; waits while the queue is full, so that
    // a fast walk never piles up work without bound.
    void Submit(QByteArray path, QString listed);
    // The same, with the archive nesting of the file's folder kept for the finding. A file queued
    // only for its container (a program already audited by its name) gives a finding only when it
    // holds one.
    void Submit(QByteArray path, QString listed, int depth, bool containersOnly);
    // Waits until every queued file is probed and gives the findings in the order the files were
    // queued; the pool is empty again afterwards.
    std::vector<Finding> Finish();

    static int DefaultThreads();

private:
    struct Job {
        QByteArray Path;
        QString Listed;
        qint64 Order = 0;
        int Depth = 0;
        bool ContainersOnly = false;
    };
    struct Ordered {
        qint64 Order = 0;
        Finding Found;
    };
    void Work();
    void Flush();

    std::vector<Job> pending_; // the walk's thread only: handed over in batches, not one lock per file
    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable spaceOrDone_;
    std::deque<std::vector<Job>> batches_;
    std::vector<Ordered> findings_;
    qint64 submitted_ = 0;
    qint64 busy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace telva

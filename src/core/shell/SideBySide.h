#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace telva {

// Runs work(0), work(1) ... work(count - 1) at once, work(0) on the calling thread, and returns
// once every one has.
template<typename Work>
void SideBySide(std::size_t count, const Work& work)
{
    std::vector<std::thread> threads;
    threads.reserve(count > 0 ? count - 1 : 0);
    for (std::size_t part = 1; part < count; ++part)
        threads.emplace_back([&work, part] { work(part); });
    if (count > 0)
        work(std::size_t {0});
    for (std::thread& thread : threads)
        thread.join();
}

// Threads for work that only the processors hold back (sorting, formatting): one a processor,
// at most eight, beyond which the memory's speed gives no more.
inline std::size_t ProcessorThreads()
{
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
}

} // namespace telva

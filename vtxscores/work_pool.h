// A small pool of worker threads for the score service's slow steps
// (password hashes, the store's transactions). Jobs are queued per source
// (the client's address) and taken round robin across sources, so that one
// address with many jobs waits behind itself and not in front of others. A
// job returns its completion, which runs later on the serving thread in
// RunCompletions; the pool signals a finished job on an eventfd.
#pragma once

#include <stddef.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class WorkPool {
public:
    using Completion = std::function<void()>;
    using Job = std::function<Completion()>;

    // threads workers; wakeFd (an eventfd) gets a count for each finished job.
    WorkPool(size_t threads, int wakeFd);
    // Drops the jobs not started and joins the workers.
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    void Post(const std::string& source, Job job);
    // Runs the completions of the finished jobs on the caller's thread.
    void RunCompletions();
    size_t Waiting() const;

private:
    void Work();

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::map<std::string, std::deque<Job>> queues_;
    std::deque<std::string> turn_; // sources with queued jobs, next first
    size_t waiting_ = 0;
    std::vector<Completion> done_;
    bool stop_ = false;
    int wakeFd_;
    std::vector<std::thread> workers_;
};

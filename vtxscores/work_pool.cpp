/*
 * Post files a job under its source, a worker takes it and runs it without the lock, and its
 * completion waits in done_ until RunCompletions. One mutex guards the queues, the turn order, the
 * count, done_ and stop_.
 */
#include "vtxscores/work_pool.h"

#include <stdint.h>
#include <unistd.h>

WorkPool::WorkPool(size_t threads, int wakeFd) : wakeFd_(wakeFd) {
    for (size_t i = 0; i < threads; ++i)
        workers_.emplace_back([this] { Work(); });
}

WorkPool::~WorkPool() {
    {
        std::lock_guard<std::mutex> g(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_)
        t.join();
}

void WorkPool::Post(const std::string& source, Job job) {
    {
        std::lock_guard<std::mutex> g(lock_);
        auto& q = queues_[source];
        // A source is listed once in turn_ while it has queued jobs: if A posts two and then B
        // one, they are taken A, B, A.
        if (q.empty())
            turn_.push_back(source);
        q.push_back(std::move(job));
        ++waiting_;
    }
    wake_.notify_one();
}

size_t WorkPool::Waiting() const {
    std::lock_guard<std::mutex> g(lock_);
    return waiting_;
}

void WorkPool::RunCompletions() {
    std::vector<Completion> done;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Swapping lets completions run unlocked, so one may call Post without deadlocking.
        done.swap(done_);
    }
    for (auto& c : done)
        if (c)
            c();
}

void WorkPool::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> g(lock_);
            wake_.wait(g, [this] { return stop_ || !turn_.empty(); });
            // Tested before taking a job, so queued ones are dropped at shutdown.
            if (stop_)
                return;
            std::string source = turn_.front();
            turn_.pop_front();
            auto it = queues_.find(source);
            job = std::move(it->second.front());
            it->second.pop_front();
            if (it->second.empty())
                queues_.erase(it);
            else
                turn_.push_back(source);
            --waiting_;
        }
        Completion c = job();
        {
            std::lock_guard<std::mutex> g(lock_);
            done_.push_back(std::move(c));
        }
        // Written after the push, so the woken thread finds the completion.
        uint64_t one = 1;
        ssize_t r = write(wakeFd_, &one, sizeof one);
        (void)r;
    }
}

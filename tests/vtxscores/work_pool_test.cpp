/*
 * Checks the order in which a WorkPool serves its sources and delivers completions. A single
 * worker is blocked by a first job while seven more are queued. Once released, it notes each job
 * it runs, while the test thread sleeps on the eventfd and calls RunCompletions after each
 * wake-up. The two recorded lists must both show one job per source in turn.
 */
#include "vtxscores/work_pool.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <future>
#include <string>
#include <vector>

namespace {

// One worker, held by a first job while the others are queued: the order it
// then runs them in is the pool's order of turns.
TEST(WorkPool, SourcesTakeTurnsAndCompletionsRunOnTheCaller) {
    int wake = eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(wake, 0);
    std::vector<std::string> ran, completed;
    {
        WorkPool pool(1, wake);
        std::promise<void> gate, held;
        std::shared_future<void> open = gate.get_future().share();
        pool.Post("hold", [open, &held]() -> WorkPool::Completion {
            held.set_value();
            open.wait();
            return nullptr;
        });
        // Until the worker has taken the hold job, Waiting() could count it as well and give 8.
        held.get_future().wait();
        struct Job {
            const char *source, *name;
        } jobs[] = {{"flood", "f1"}, {"flood", "f2"}, {"flood", "f3"}, {"flood", "f4"},
                    {"good", "g1"},  {"other", "o1"}, {"good", "g2"}};
        for (const Job& j : jobs) {
            std::string name = j.name;
            pool.Post(j.source, [&ran, &completed, name]() -> WorkPool::Completion {
                ran.push_back(name); // one worker: no other thread touches it
                return [&completed, name] { completed.push_back(name); };
            });
        }
        EXPECT_EQ(pool.Waiting(), 7u);
        gate.set_value();
        // One wake-up may stand for several completions, so the loop counts results instead of
        // reads.
        while (completed.size() < 7) {
            struct pollfd p = {wake, POLLIN, 0};
            ASSERT_GT(poll(&p, 1, 10000), 0);
            uint64_t n;
            ASSERT_EQ(read(wake, &n, sizeof n), static_cast<ssize_t>(sizeof n));
            pool.RunCompletions();
        }
        EXPECT_EQ(pool.Waiting(), 0u);
    }
    close(wake);
    EXPECT_EQ(ran, (std::vector<std::string>{"f1", "g1", "o1", "f2", "g2", "f3", "f4"}));
    EXPECT_EQ(completed, ran);
}

} // namespace

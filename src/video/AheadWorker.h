#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// One thread kept for the life of its owner that runs one job at a time: the owner hands a job
// over with start() and waits for it with wait() before touching what the job touches, or runs
// one there and waits for it with run().
class AheadWorker
{
public:
    AheadWorker();
    ~AheadWorker(); // waits for the running job
    AheadWorker(const AheadWorker&) = delete;
    AheadWorker& operator=(const AheadWorker&) = delete;

    // Runs `job` on the worker thread; a job still running is waited for first.
    void start(std::function<void()> job);
    // Returns once no job runs.
    void wait();
    // As wait(); true when a job had been started since the last finish().
    bool finish();
    // Runs `job` on the worker thread (after the running one) and returns when it is done; an
    // exception it throws is thrown here. Not counted by finish().
    void run(const std::function<void()>& job);

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_job;
    bool m_busy = false;
    bool m_started = false;
    bool m_quit = false;
    std::thread m_thread;
};

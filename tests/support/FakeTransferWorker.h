#pragma once

#include "store/TransferWorker.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaObject>

#include <functional>
#include <memory>

namespace nuvora::test {

// The work transfers started, run on the test's thread from its event loop, or held
// back until the test lets it go (to look while work runs).
class TransferWorkQueue : public std::enable_shared_from_this<TransferWorkQueue> {
public:
    struct Job {
        const void *worker;
        std::function<void()> work;
        std::function<void()> done;
    };

    bool held() const { return m_held; }
    qsizetype pending() const { return m_jobs.size(); }
    void hold() { m_held = true; }
    // Lets the held work run, later, from the event loop.
    void release()
    {
        m_held = false;
        post();
    }

    void add(Job job)
    {
        m_jobs.append(std::move(job));
        post();
    }
    // A worker that goes takes its work with it, as the real one does.
    void drop(const void *worker)
    {
        m_jobs.removeIf([worker](const Job &job) { return job.worker == worker; });
    }

private:
    void post()
    {
        if (m_held)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [queue = weak_from_this()] {
                if (auto alive = queue.lock())
                    alive->runAll();
            },
            Qt::QueuedConnection);
    }
    void runAll()
    {
        while (!m_held && !m_jobs.isEmpty()) {
            Job job = m_jobs.takeFirst();
            job.work();
            job.done();
        }
    }

    QList<Job> m_jobs;
    bool m_held = false;
};

// Hands a transfer's work to a TransferWorkQueue the test owns.
class FakeTransferWorker final : public TransferWorker {
public:
    explicit FakeTransferWorker(std::shared_ptr<TransferWorkQueue> queue) : m_queue(std::move(queue)) {}
    ~FakeTransferWorker() override { m_queue->drop(this); }
    FakeTransferWorker(const FakeTransferWorker &) = delete;
    FakeTransferWorker &operator=(const FakeTransferWorker &) = delete;

    void start(std::function<void()> work, std::function<void()> done) override
    {
        m_queue->add({this, std::move(work), std::move(done)});
    }

private:
    std::shared_ptr<TransferWorkQueue> m_queue;
};

// Holds the queue's work for as long as it lives, or until release().
class WorkHold {
public:
    explicit WorkHold(TransferWorkQueue &queue) : m_queue(queue) { m_queue.hold(); }
    ~WorkHold() { release(); }
    WorkHold(const WorkHold &) = delete;
    WorkHold &operator=(const WorkHold &) = delete;

    void release()
    {
        if (m_queue.held())
            m_queue.release();
    }

private:
    TransferWorkQueue &m_queue;
};

} // namespace nuvora::test

/*
 * Runs download jobs one after another on a single worker thread while other threads steer them.
 * The jobs live in jobList under lock; the worker claims the first Waiting one and takes it
 * through download, verify and install, and the steps report back through advance, apply and fail.
 * A control moves an idle job directly, but for one in transfer or check it leaves the job's id in
 * pauseRequest or cancelRequest, which advance turns into the new state. Change messages go out
 * after the lock is released.
 */
#include "installs/DownloadQueue.h"

namespace velm
{
class DownloadQueue::Worker final : public juce::Thread
{
public:
    explicit Worker (DownloadQueue& owner) : juce::Thread ("Orvo Velm downloads"), queue (owner) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            auto next = queue.claimNextWaitingJob();

            if (! next)
            {
                // The event resets itself after a wait, so a signal that arrives between the empty
                // claim and this line is kept and ends the wait at once.
                queue.wake.wait (queue.idleWait);
                continue;
            }

            // Returns only when the job's steps are done, so at most one job runs at a time and
            // one slot per kind of request is enough.
            queue.runJob (*next);
        }
    }

private:
    DownloadQueue& queue;
};

DownloadQueue::DownloadQueue (Steps jobSteps, int idleWaitMs)
    : steps (std::move (jobSteps)), idleWait (idleWaitMs), wake (false)
{
    // The pointer is set before the thread starts, because shouldStop reads a null worker as
    // shutdown and the steps may call it on that thread.
    worker = std::make_unique<Worker> (*this);
    worker->startThread();
}

DownloadQueue::~DownloadQueue()
{
    // The exit flag goes up before the signal, so a worker woken from its idle wait sees it and
    // leaves the loop instead of waiting again.
    worker->signalThreadShouldExit();
    wake.signal();
    worker->stopThread (10000);
}

int DownloadQueue::enqueue (const Product& product, bool publicFree)
{
    if (! product.build)
        return 0;

    int id = 0;
    {
        std::lock_guard<std::mutex> guard (lock);

        // The search and the insertion share one lock, so two calls cannot both add the same slug.
        // A paused job counts as unfinished: its id is returned and it stays paused.
        for (auto& existing : jobList)
            if (existing.slug == product.slug && ! DownloadJob::isTerminal (existing.state))
                return existing.id;

        DownloadJob created;
        // Ids start at 1 and are not reused, which leaves 0 free to mean "no job" in the return
        // value and in the request slots.
        created.id = id = nextId++;
        created.slug = product.slug;
        created.name = product.name;
        created.imageUrl = product.imageUrl;
        created.build = *product.build;
        created.publicFree = publicFree;
        created.totalBytes = product.build->sizeBytes;
        jobList.push_back (created);
    }

    wake.signal();
    sendChangeMessage();
    return id;
}

std::vector<DownloadJob> DownloadQueue::jobs() const
{
    std::lock_guard<std::mutex> guard (lock);
    return jobList;
}

std::optional<DownloadJob> DownloadQueue::latestJobFor (const juce::String& slug) const
{
    std::lock_guard<std::mutex> guard (lock);

    // Jobs are appended, and a finished one may still be listed beside a newer one for the same
    // slug, so the search runs from the back.
    for (auto it = jobList.rbegin(); it != jobList.rend(); ++it)
        if (it->slug == slug)
            return *it;

    return std::nullopt;
}

std::optional<DownloadJob> DownloadQueue::job (int id) const
{
    std::lock_guard<std::mutex> guard (lock);

    for (auto& existing : jobList)
        if (existing.id == id)
            return existing;

    return std::nullopt;
}

int DownloadQueue::activeCount() const
{
    std::lock_guard<std::mutex> guard (lock);
    return (int) std::count_if (jobList.begin(), jobList.end(),
                                [] (const DownloadJob& j) { return DownloadJob::isActive (j.state); });
}

void DownloadQueue::clearFinished()
{
    {
        std::lock_guard<std::mutex> guard (lock);
        // Failed jobs go too; a later retry with such an id finds no job and changes nothing.
        jobList.erase (std::remove_if (jobList.begin(), jobList.end(),
                                       [] (const DownloadJob& j) { return DownloadJob::isTerminal (j.state); }),
                       jobList.end());
    }

    sendChangeMessage();
}

void DownloadQueue::apply (int id, const std::function<void (DownloadJob&)>& change)
{
    {
        std::lock_guard<std::mutex> guard (lock);

        // The change runs with the lock held and the mutex is not recursive, so it must not call
        // back into methods that lock, such as job or advance. It also skips the request checks
        // that advance makes.
        for (auto& existing : jobList)
            if (existing.id == id)
                change (existing);
    }

    sendChangeMessage();
}

// The caller must hold the lock, and the pointer is good only while it does: an enqueue may
// reallocate the list.
DownloadJob* DownloadQueue::find (int id)
{
    for (auto& existing : jobList)
        if (existing.id == id)
            return &existing;

    return nullptr;
}

// A job that a control can move is moved at once; the one the worker is running in its
// transfer or check gets the request instead, which the worker honours at its next step.
void DownloadQueue::control (int id, std::initializer_list<DownloadJob::State> from, DownloadJob::State to,
                             const juce::String& text, std::atomic<int>* request, bool wakeWorker)
{
    {
        std::lock_guard<std::mutex> guard (lock);

        if (auto* job = find (id))
        {
            // A job in Installing fits neither branch for any of the controls, so a running
            // installer is left alone.
            if (std::find (from.begin(), from.end(), job->state) != from.end())
            {
                job->state = to;
                job->statusText = text;
                job->bytesPerSecond = 0.0;
            }
            else if (request != nullptr
                     && (job->state == DownloadJob::State::Downloading || job->state == DownloadJob::State::Checking))
            {
                *request = id;
            }
        }
    }

    sendChangeMessage();

    if (wakeWorker)
        wake.signal();
}

void DownloadQueue::pause (int id)
{
    control (id, { DownloadJob::State::Waiting }, DownloadJob::State::Paused, "Paused", &pauseRequest, false);
}

void DownloadQueue::resume (int id)
{
    // The job keeps its place in the list, so it runs before Waiting jobs queued after it, and it
    // starts again from the download step.
    control (id, { DownloadJob::State::Paused }, DownloadJob::State::Waiting, "Waiting", nullptr, true);
}

void DownloadQueue::retry (int id)
{
    control (id, { DownloadJob::State::Failed }, DownloadJob::State::Waiting, "Waiting", nullptr, true);
}

void DownloadQueue::cancel (int id)
{
    control (id,
             { DownloadJob::State::Waiting, DownloadJob::State::Paused, DownloadJob::State::AwaitingConfirmation,
               DownloadJob::State::Failed },
             DownloadJob::State::Cancelled, "Cancelled", &cancelRequest, true);
}

void DownloadQueue::confirmUnsigned (int id)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        // The id is recorded before the job goes back to Waiting; the other way round, the worker
        // could reach a step that asks isConfirmed too early. The guard ends first because control
        // takes the same lock.
        confirmed.insert (id);
    }

    control (id, { DownloadJob::State::AwaitingConfirmation }, DownloadJob::State::Waiting, "Waiting", nullptr, true);
}

bool DownloadQueue::isConfirmed (int id) const
{
    std::lock_guard<std::mutex> guard (lock);
    return confirmed.count (id) > 0;
}

bool DownloadQueue::shouldStop() const
{
    return worker == nullptr || worker->threadShouldExit();
}

bool DownloadQueue::advance (int id, std::initializer_list<DownloadJob::State> from, DownloadJob::State to,
                             const juce::String& text)
{
    using State = DownloadJob::State;
    auto moved = false;

    {
        std::lock_guard<std::mutex> guard (lock);
        auto* job = find (id);

        // Catches a job that a control moved directly, for example one paused after the worker
        // claimed it but before its first step moved it on.
        if (job == nullptr || std::find (from.begin(), from.end(), job->state) == from.end())
            return false;

        // Cancel is tested first, so it wins when both requests name this job. With a pause
        // request alone, a move from Downloading to Checking ends in Paused and returns false.
        if (cancelRequest.load() == id && to != State::Cancelled)
        {
            job->state = State::Cancelled;
            job->statusText = "Cancelled";
        }
        else if (pauseRequest.load() == id && to != State::Paused && to != State::Failed && to != State::Cancelled)
        {
            job->state = State::Paused;
            job->statusText = "Paused";
        }
        else
        {
            job->state = to;
            job->statusText = text;
            moved = true;
        }

        job->bytesPerSecond = 0.0;
    }

    sendChangeMessage();
    return moved;
}

void DownloadQueue::fail (int id, const juce::String& message)
{
    using State = DownloadJob::State;

    // Waiting is included because a claimed job keeps that state until its step moves it.
    const auto running = { State::Waiting, State::Downloading, State::Checking, State::Installing };

    if (advance (id, running, State::Failed, message))
        juce::Logger::writeToLog ("download " + juce::String (id) + " failed: " + message);
}

// The requests of the job that ran before are dropped in the same step that picks this one,
// so a control that comes after the pick is never lost.
std::optional<int> DownloadQueue::claimNextWaitingJob()
{
    std::lock_guard<std::mutex> guard (lock);

    for (auto& existing : jobList)
    {
        if (existing.state == DownloadJob::State::Waiting)
        {
            pauseRequest = 0;
            cancelRequest = 0;
            // The state is left at Waiting, so a step has to move the job on; otherwise the next
            // claim would pick it again.
            return existing.id;
        }
    }

    return std::nullopt;
}

void DownloadQueue::runJob (int id)
{
    // A step that returns false, or one that is not set, ends the chain, and the job keeps the
    // state it had then.
    if (steps.download && steps.download (*this, id) && steps.verify && steps.verify (*this, id) && steps.install)
        steps.install (*this, id);
}
} // namespace velm

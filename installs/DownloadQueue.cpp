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
            auto next = queue.nextWaitingJob();

            if (! next)
            {
                queue.wake.wait (queue.idleWait);
                continue;
            }

            queue.runJob (*next);
        }
    }

private:
    DownloadQueue& queue;
};

DownloadQueue::DownloadQueue (Steps jobSteps, int idleWaitMs)
    : steps (std::move (jobSteps)), idleWait (idleWaitMs), wake (false)
{
    worker = std::make_unique<Worker> (*this);
    worker->startThread();
}

DownloadQueue::~DownloadQueue()
{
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

        for (auto& existing : jobList)
            if (existing.slug == product.slug && ! DownloadJob::isTerminal (existing.state))
                return existing.id;

        DownloadJob created;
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

        for (auto& existing : jobList)
            if (existing.id == id)
                change (existing);
    }

    sendChangeMessage();
}

void DownloadQueue::transition (int id, std::initializer_list<DownloadJob::State> from, DownloadJob::State to,
                                const juce::String& text, bool wakeWorker)
{
    std::vector<DownloadJob::State> allowed (from);

    apply (id, [&] (DownloadJob& j)
    {
        if (std::find (allowed.begin(), allowed.end(), j.state) == allowed.end())
            return;

        j.state = to;
        j.statusText = text;
        j.bytesPerSecond = 0.0;
    });

    if (wakeWorker)
        wake.signal();
}

void DownloadQueue::pause (int id)
{
    pauseRequest = id;
    transition (id, { DownloadJob::State::Waiting }, DownloadJob::State::Paused, "Paused", false);
}

void DownloadQueue::resume (int id)
{
    transition (id, { DownloadJob::State::Paused }, DownloadJob::State::Waiting, "Waiting", true);
}

void DownloadQueue::retry (int id)
{
    transition (id, { DownloadJob::State::Failed }, DownloadJob::State::Waiting, "Waiting", true);
}

void DownloadQueue::cancel (int id)
{
    cancelRequest = id;
    transition (id,
                { DownloadJob::State::Waiting, DownloadJob::State::Paused, DownloadJob::State::AwaitingConfirmation,
                  DownloadJob::State::Failed },
                DownloadJob::State::Cancelled, "Cancelled", true);
}

void DownloadQueue::confirmUnsigned (int id)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        confirmed.insert (id);
    }

    transition (id, { DownloadJob::State::AwaitingConfirmation }, DownloadJob::State::Waiting, "Waiting", true);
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

void DownloadQueue::fail (int id, const juce::String& message)
{
    apply (id, [&] (DownloadJob& j)
    {
        j.state = DownloadJob::State::Failed;
        j.statusText = message;
        j.bytesPerSecond = 0.0;
    });

    juce::Logger::writeToLog ("download " + juce::String (id) + " failed: " + message);
}

std::optional<int> DownloadQueue::nextWaitingJob() const
{
    std::lock_guard<std::mutex> guard (lock);

    for (auto& existing : jobList)
        if (existing.state == DownloadJob::State::Waiting)
            return existing.id;

    return std::nullopt;
}

void DownloadQueue::runJob (int id)
{
    pauseRequest = 0;
    cancelRequest = 0;

    if (steps.download && steps.download (*this, id) && steps.verify && steps.verify (*this, id) && steps.install)
        steps.install (*this, id);
}
} // namespace velm

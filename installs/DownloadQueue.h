#pragma once

#include "installs/DownloadJob.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace velm
{
/** Every download the user asked for in this run, worked through one at a time on the
    thread "Orvo Velm downloads": transfer, verification, installer run. Public operations
    are called on the message thread; every change to a job is followed by a change message.
*/
class DownloadQueue final : public juce::ChangeBroadcaster
{
public:
    /** The three steps of a job. download and verify return true to let the job go on. */
    struct Steps
    {
        std::function<bool (DownloadQueue&, int id)> download;
        std::function<bool (DownloadQueue&, int id)> verify;
        std::function<void (DownloadQueue&, int id)> install;
    };

    /** Starts the worker thread. `idleWaitMs` is how long the idle worker sleeps between looks. */
    explicit DownloadQueue (Steps steps, int idleWaitMs = 1000);

    /** Asks the worker to exit and stops it, waiting at most 10 s. */
    ~DownloadQueue() override;

    /** Queues the product's build and returns the job id; the id of its unfinished job when it
        has one; 0 when the product has no build for this platform.
    */
    int enqueue (const Product& product, bool publicFree);

    std::vector<DownloadJob> jobs() const;
    std::optional<DownloadJob> latestJobFor (const juce::String& slug) const;
    std::optional<DownloadJob> job (int id) const;
    int activeCount() const;
    void clearFinished();

    void pause (int id);
    void resume (int id);
    void retry (int id);
    void cancel (int id);
    void confirmUnsigned (int id);

    //==============================================================================
    // For the steps, on the worker thread.

    /** Runs the change on the job under the lock, then sends a change message. */
    void apply (int id, const std::function<void (DownloadJob&)>& change);

    /** Moves the job on from one of `from` to `to` with `text` as status text and speed 0.
        What the user asked for meanwhile wins: a cancel request makes the job Cancelled,
        a pause request (unless the job is failing) Paused, and a job that a control moved
        out of `from` stays where it is. True when the job is in `to` afterwards; false
        tells the step to stop.
    */
    bool advance (int id, std::initializer_list<DownloadJob::State> from, DownloadJob::State to,
                  const juce::String& text);

    /** Sets Failed with the message as status text, speed 0, and logs "download <id> failed: <message>";
        a job the user paused or cancelled meanwhile keeps that state.
    */
    void fail (int id, const juce::String& message);

    bool isPauseRequested (int id) const { return pauseRequest.load() == id; }
    bool isCancelRequested (int id) const { return cancelRequest.load() == id; }
    bool isConfirmed (int id) const;

    /** True once the queue is shutting down; long steps check it between reads and waits. */
    bool shouldStop() const;

    /** Called on the worker thread with the slug after every installer run. */
    std::function<void (const juce::String&)> onInstallFinished;

    /** Called on the worker thread when the site describes a build other than the catalogue's. */
    std::function<void()> onCatalogueStale;

private:
    class Worker;

    std::optional<int> claimNextWaitingJob();
    void runJob (int id);
    void control (int id, std::initializer_list<DownloadJob::State> from, DownloadJob::State to,
                  const juce::String& text, std::atomic<int>* request, bool wake);
    DownloadJob* find (int id);

    Steps steps;
    int idleWait;
    mutable std::mutex lock;
    std::vector<DownloadJob> jobList;
    std::set<int> confirmed;
    int nextId = 1;
    std::atomic<int> pauseRequest { 0 }, cancelRequest { 0 };
    juce::WaitableEvent wake;
    std::unique_ptr<Worker> worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadQueue)
};
} // namespace velm

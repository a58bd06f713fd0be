/*
 * Tests the download queue with scripted steps in place of real transfers. The queue's worker
 * calls download, verify and install; ScriptedSteps records each call and holds it until the test
 * releases it with a change to the job and an answer. A test therefore alternates between
 * waitForCall, which shows that the worker is inside a step, and release, which lets it go on.
 * While the worker is held, setState puts jobs into the state under test without racing it. Before
 * reading what a released step changed, a test must call waitUntilReturned or wait for the
 * following call.
 */
#include "installs/DownloadQueue.h"

#include <gtest/gtest.h>

#include <condition_variable>

namespace velm
{
namespace
{
using State = DownloadJob::State;

// The build is what makes the product acceptable to enqueue, and its size becomes the job's total.
// The upper-case name lets a test tell name from slug.
Product productWithBuild (const juce::String& slug, juce::int64 size = 1000)
{
    Product product;
    product.slug = slug;
    product.name = slug.toUpperCase();
    product.imageUrl = "https://localhost/" + slug + ".png";
    PlatformBuild build;
    build.version = "1.0.0";
    build.sizeBytes = size;
    product.build = build;
    return product;
}

// Steps the test controls: each call is recorded, and a step started for a job blocks
// until the test releases it with the outcome it wants.
class ScriptedSteps
{
public:
    struct Call
    {
        juce::String step;
        int id;
    };

    DownloadQueue::Steps steps()
    {
        // The lambdas hold a pointer to this object, so it must outlive the queue that runs them.
        // Install returns nothing, so the result released for it has no effect.
        return { [this] (DownloadQueue& q, int id) { return run ("download", q, id); },
                 [this] (DownloadQueue& q, int id) { return run ("verify", q, id); },
                 [this] (DownloadQueue& q, int id) { run ("install", q, id); } };
    }

    /** Waits until `count` calls have been made and returns the last one. */
    Call waitForCall (size_t count)
    {
        std::unique_lock<std::mutex> guard (lock);
        EXPECT_TRUE (changed.wait_for (guard, std::chrono::seconds (10), [&] { return calls.size() >= count; }));
        // `count` starts at 1 and picks that call even if more have followed: with three calls
        // recorded, 2 returns the second. After a timeout the result is the latest call made, or
        // an empty one with id 0.
        return calls.empty() ? Call {} : calls[std::min (count, calls.size()) - 1];
    }

    /** Lets the blocked step finish; `change` runs on the job first, `result` is the step's answer. */
    void release (std::function<void (DownloadQueue&, int)> change, bool result)
    {
        std::lock_guard<std::mutex> guard (lock);
        // There is one slot only: a second release before a step has taken the first would replace
        // it. A release made while no step is blocked is kept for the next one.
        pendingChange = std::move (change);
        pendingResult = result;
        released = true;
        changed.notify_all();
    }

    /** Waits until the step released last has returned to the queue. */
    void waitUntilReturned (size_t count)
    {
        std::unique_lock<std::mutex> guard (lock);
        // `count` is the total since the start, not since the last release. It is reached once the
        // step's change has run and the step is about to return, so what the queue then does with
        // the answer may still be under way.
        EXPECT_TRUE (changed.wait_for (guard, std::chrono::seconds (10), [&] { return returned >= count; }));
    }

    std::vector<Call> allCalls()
    {
        std::lock_guard<std::mutex> guard (lock);
        return calls;
    }

private:
    bool run (const juce::String& step, DownloadQueue& queue, int id)
    {
        std::function<void (DownloadQueue&, int)> change;
        bool result = false;
        {
            std::unique_lock<std::mutex> guard (lock);
            // Recorded before blocking, so that waitForCall can return while the step is still
            // held.
            calls.push_back ({ step, id });
            changed.notify_all();
            changed.wait (guard, [&] { return released || stopping; });
            // Uses up the release, so the next step blocks again until it gets its own.
            released = false;
            change = std::move (pendingChange);
            result = pendingResult;
        }

        // Runs without the lock, because it calls into the queue and must not hold up the test's
        // own calls on this object.
        if (change)
            change (queue, id);

        std::lock_guard<std::mutex> guard (lock);
        ++returned;
        changed.notify_all();
        return result;
    }

public:
    void stop()
    {
        std::lock_guard<std::mutex> guard (lock);
        // Never reset: the blocked step and any later ones pass through without a release.
        stopping = true;
        changed.notify_all();
    }

private:
    std::mutex lock;
    // Serves several conditions at once: a new call, a release or stop, and a returned step. Hence
    // each wait has a predicate and each change notifies all waiters.
    std::condition_variable changed;
    std::vector<Call> calls;
    std::function<void (DownloadQueue&, int)> pendingChange;
    bool pendingResult = false, released = false, stopping = false;
    size_t returned = 0;
};

// Sets the state directly, bypassing the rules that pause, cancel and the other controls follow.
// The status text is replaced too, by an empty one if none is given.
void setState (DownloadQueue& queue, int id, State state, const juce::String& text = {})
{
    queue.apply (id, [&] (DownloadJob& job) { job.state = state; job.statusText = text; });
}

class DownloadQueueTest : public ::testing::Test
{
protected:
    ~DownloadQueueTest() override
    {
        // A step still blocked has to be let go before the queue and its worker are torn down. The
        // queue is destroyed here, while the script its steps point to still exists.
        script.stop();
        queue.reset();
    }

    // The worker only picks up jobs while the test releases its steps; an idle wait of 1 ms
    // makes "the worker skipped it" observable without sleeping.
    ScriptedSteps script;
    std::unique_ptr<DownloadQueue> queue = std::make_unique<DownloadQueue> (script.steps(), 1);
};
} // namespace

TEST_F (DownloadQueueTest, NewJobStartsWaitingWithTheBuildsSize)
{
    auto id = queue->enqueue (productWithBuild ("verb", 4096), true);
    // Ids start at 1, which leaves 0 free to mean that nothing was queued.
    EXPECT_EQ (id, 1);

    auto job = queue->job (id);
    ASSERT_TRUE (job.has_value());
    EXPECT_EQ (job->slug, "verb");
    EXPECT_EQ (job->name, "VERB");
    EXPECT_EQ (job->totalBytes, 4096);
    EXPECT_TRUE (job->publicFree);
    // The worker may already be inside the download step, but a held step does not touch the job,
    // so the first text is still there.
    EXPECT_EQ (job->statusText, "Waiting");
    EXPECT_FALSE (job->installed);
}

TEST_F (DownloadQueueTest, ProductWithoutABuildIsNotQueued)
{
    Product product;
    product.slug = "no-build";
    EXPECT_EQ (queue->enqueue (product, false), 0);
    EXPECT_TRUE (queue->jobs().empty());
}

TEST_F (DownloadQueueTest, AProductIsNeverQueuedTwiceAtOnce)
{
    auto first = queue->enqueue (productWithBuild ("verb"), false);
    // From here the worker is held inside the first job and cannot change states behind the test's
    // back.
    script.waitForCall (1);

    // In each of these states the job is still unfinished, so queueing its product again returns
    // the existing id and adds nothing.
    for (auto state : { State::Downloading, State::Paused, State::Checking, State::AwaitingConfirmation, State::Installing })
    {
        setState (*queue, first, state);
        EXPECT_EQ (queue->enqueue (productWithBuild ("verb"), false), first);
    }

    EXPECT_EQ (queue->jobs().size(), 1u);

    int previous = first;

    // Once a job has ended, its product may be queued again under a higher id. Each round ends the
    // job made by the round before.
    for (auto terminal : { State::Finished, State::Failed, State::Cancelled })
    {
        setState (*queue, previous, terminal);
        auto next = queue->enqueue (productWithBuild ("verb"), false);
        EXPECT_GT (next, previous);
        EXPECT_EQ (queue->latestJobFor ("verb")->id, next);
        // The worker is blocked on the first job; park the new one so the next round is clean.
        queue->pause (next);
        setState (*queue, next, State::Paused);
        previous = next;
    }

    script.release ({}, false);
}

TEST_F (DownloadQueueTest, StepsRunInOrderAndEachTrueGoesOn)
{
    auto id = queue->enqueue (productWithBuild ("verb"), false);

    EXPECT_EQ (script.waitForCall (1).step, "download");
    // The released change sets the state, as a real step would; the true answer is what takes the
    // queue on to verify.
    script.release ([] (DownloadQueue& q, int i) { setState (q, i, State::Checking); }, true);
    EXPECT_EQ (script.waitForCall (2).step, "verify");
    script.release ([] (DownloadQueue& q, int i) { setState (q, i, State::Installing); }, true);
    EXPECT_EQ (script.waitForCall (3).step, "install");
    script.release ([] (DownloadQueue& q, int i) { setState (q, i, State::Finished, "Installed 1.0.0"); }, true);
    script.waitUntilReturned (3);

    EXPECT_EQ (queue->job (id)->state, State::Finished);
    EXPECT_EQ (queue->activeCount(), 0);
}

TEST_F (DownloadQueueTest, AFalseStepStopsTheJob)
{
    auto id = queue->enqueue (productWithBuild ("verb"), false);
    script.waitForCall (1);
    script.release ([] (DownloadQueue& q, int i) { q.fail (i, "The download could not start."); }, false);
    script.waitUntilReturned (1);

    EXPECT_EQ (queue->job (id)->state, State::Failed);
    EXPECT_EQ (queue->job (id)->statusText, "The download could not start.");
    // A second call would be the verify step, which a false answer must prevent.
    EXPECT_EQ (script.allCalls().size(), 1u);
}

TEST_F (DownloadQueueTest, PausedWaitingJobIsSkippedUntilResumed)
{
    // This job keeps the worker busy, so the two queued after it stay waiting while one of them is
    // paused.
    auto busy = queue->enqueue (productWithBuild ("first"), false);
    script.waitForCall (1);
    auto held = queue->enqueue (productWithBuild ("held"), false);
    auto next = queue->enqueue (productWithBuild ("next"), false);

    queue->pause (held);
    EXPECT_EQ (queue->job (held)->state, State::Paused);
    EXPECT_EQ (queue->job (held)->statusText, "Paused");

    script.release ([] (DownloadQueue& q, int i) { q.fail (i, "x"); }, false);
    // "held" was queued before "next", so getting "next" here shows that the paused job was passed
    // over.
    EXPECT_EQ (script.waitForCall (2).id, next);

    // Resumed while the worker is inside the step of "next", so it is picked up only after that
    // one fails.
    queue->resume (held);
    EXPECT_EQ (queue->job (held)->state, State::Waiting);
    script.release ([] (DownloadQueue& q, int i) { q.fail (i, "x"); }, false);
    EXPECT_EQ (script.waitForCall (3).id, held);
    script.release ([] (DownloadQueue& q, int i) { q.fail (i, "x"); }, false);
    script.waitUntilReturned (3);
    EXPECT_NE (busy, held);
}

TEST_F (DownloadQueueTest, ControlsOnlyActFromTheirStates)
{
    auto id = queue->enqueue (productWithBuild ("verb"), false);
    script.waitForCall (1);

    struct Case
    {
        State from;
        std::function<void (DownloadQueue&, int)> control;
        State to;
        const char* text;
    };

    // The text "before" is set ahead of each control and survives only if the control did nothing.
    // Cancel acts at once on a failed, paused or awaiting job and is ignored while checking or
    // when finished; retry ignores cancelled and paused jobs.
    const Case cases[] = {
        { State::Failed, [] (DownloadQueue& q, int i) { q.cancel (i); }, State::Cancelled, "Cancelled" },
        { State::Cancelled, [] (DownloadQueue& q, int i) { q.retry (i); }, State::Cancelled, "before" },
        { State::Finished, [] (DownloadQueue& q, int i) { q.cancel (i); }, State::Finished, "before" },
        { State::Checking, [] (DownloadQueue& q, int i) { q.cancel (i); }, State::Checking, "before" },
        { State::Installing, [] (DownloadQueue& q, int i) { q.pause (i); }, State::Installing, "before" },
        { State::Paused, [] (DownloadQueue& q, int i) { q.cancel (i); }, State::Cancelled, "Cancelled" },
        { State::AwaitingConfirmation, [] (DownloadQueue& q, int i) { q.cancel (i); }, State::Cancelled, "Cancelled" },
        { State::Paused, [] (DownloadQueue& q, int i) { q.retry (i); }, State::Paused, "before" },
        { State::Downloading, [] (DownloadQueue& q, int i) { q.resume (i); }, State::Downloading, "before" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ((int) c.from);
        setState (*queue, id, c.from, "before");
        c.control (*queue, id);
        EXPECT_EQ (queue->job (id)->state, c.to);
        EXPECT_EQ (queue->job (id)->statusText, c.text);
    }

    // The last case left the job as Downloading; it is given an ended state before the worker is
    // let go.
    setState (*queue, id, State::Failed);
    script.release ({}, false);
}

TEST_F (DownloadQueueTest, PauseAndCancelOfARunningTransferAreRequests)
{
    auto id = queue->enqueue (productWithBuild ("verb"), false);
    script.waitForCall (1);
    setState (*queue, id, State::Downloading, "Downloading");

    // While the transfer runs, a control only raises a flag that the step can ask about. The state
    // stays Downloading until the step itself changes it.
    queue->pause (id);
    EXPECT_EQ (queue->job (id)->state, State::Downloading);
    EXPECT_TRUE (queue->isPauseRequested (id));

    queue->cancel (id);
    EXPECT_EQ (queue->job (id)->state, State::Downloading);
    EXPECT_TRUE (queue->isCancelRequested (id));

    // Plays the part of a step that has seen the cancel request and ends the job itself.
    script.release ([] (DownloadQueue& q, int i) { setState (q, i, State::Cancelled, "Cancelled"); }, false);
    script.waitUntilReturned (1);
}

// Controls of jobs that are not running move them at once; they never replace the request
// that the running job has yet to see.
TEST_F (DownloadQueueTest, ControlsOfOtherJobsLeaveTheRunningJobsRequestsAlone)
{
    auto running = queue->enqueue (productWithBuild ("verb"), false);
    script.waitForCall (1);
    setState (*queue, running, State::Downloading, "Downloading");
    auto waiting = queue->enqueue (productWithBuild ("echo"), false);
    auto failed = queue->enqueue (productWithBuild ("delay"), false);
    setState (*queue, failed, State::Failed);

    // The running job's requests are made first, so that the two later calls would have something
    // to overwrite if requests were shared between jobs.
    queue->pause (running);
    queue->cancel (running);
    queue->pause (waiting);
    queue->cancel (failed);

    EXPECT_EQ (queue->job (waiting)->state, State::Paused);
    EXPECT_EQ (queue->job (failed)->state, State::Cancelled);
    EXPECT_TRUE (queue->isPauseRequested (running));
    EXPECT_TRUE (queue->isCancelRequested (running));

    script.release ([] (DownloadQueue& q, int i) { setState (q, i, State::Cancelled, "Cancelled"); }, false);
    script.waitUntilReturned (1);
}

TEST_F (DownloadQueueTest, ConfirmingAddsToTheSetAndRequeuesOnlyAJobAwaitingIt)
{
    auto id = queue->enqueue (productWithBuild ("verb"), false);
    script.waitForCall (1);

    setState (*queue, id, State::Checking, "Checking the signature");
    // Confirming before the job awaits it only records the id: the state stays Checking and
    // nothing is queued again.
    queue->confirmUnsigned (id);
    EXPECT_TRUE (queue->isConfirmed (id));
    EXPECT_EQ (queue->job (id)->state, State::Checking);

    setState (*queue, id, State::AwaitingConfirmation);
    EXPECT_EQ (queue->activeCount(), 1);
    // The false answer ends this pass, leaving the job awaiting confirmation with no step running
    // for it.
    script.release ({}, false);
    script.waitUntilReturned (1);

    // The same call now finds the job awaiting confirmation and queues it again, which shows as a
    // second step call with the same id.
    queue->confirmUnsigned (id);
    EXPECT_EQ (script.waitForCall (2).id, id);
    script.release ([] (DownloadQueue& q, int i) { q.fail (i, "x"); }, false);
    script.waitUntilReturned (2);
}

TEST_F (DownloadQueueTest, ActiveCountAndClearFinished)
{
    auto running = queue->enqueue (productWithBuild ("a"), false);
    script.waitForCall (1);
    auto paused = queue->enqueue (productWithBuild ("b"), false);
    queue->pause (paused);
    auto waiting = queue->enqueue (productWithBuild ("c"), false);
    auto confirming = queue->enqueue (productWithBuild ("d"), false);
    setState (*queue, confirming, State::AwaitingConfirmation);

    // The running, waiting and confirming jobs count as active; the paused one does not.
    EXPECT_EQ (queue->activeCount(), 3);

    struct Listener : juce::ChangeListener
    {
        int changes = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    } listener;

    queue->addChangeListener (&listener);
    queue->clearFinished();
    // Change messages are delivered through the message loop and may be merged, so the loop has to
    // run and only a minimum of one is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_GE (listener.changes, 1);
    // None of the four jobs has ended yet, so clearing removes nothing.
    EXPECT_EQ (queue->jobs().size(), 4u);

    setState (*queue, waiting, State::Cancelled);
    setState (*queue, confirming, State::Failed);
    queue->clearFinished();
    auto left = queue->jobs();
    // The cancelled and failed jobs are gone; the running and paused ones stay, in their old
    // order.
    ASSERT_EQ (left.size(), 2u);
    EXPECT_EQ (left[0].id, running);
    EXPECT_EQ (left[1].id, paused);

    // The broadcaster keeps a plain pointer and the queue outlives this local listener, so it must
    // be removed before the test returns.
    queue->removeChangeListener (&listener);
    script.release ({}, false);
}

TEST_F (DownloadQueueTest, FailureIsLogged)
{
    struct Capture : juce::Logger
    {
        juce::StringArray lines;
        void logMessage (const juce::String& message) override { lines.add (message); }
    } capture;

    juce::Logger::setCurrentLogger (&capture);
    auto id = queue->enqueue (productWithBuild ("verb"), false);
    script.waitForCall (1);
    script.release ([] (DownloadQueue& q, int i) { q.fail (i, "The site refused this download."); }, false);
    // The failure is logged on the worker's side, so the step must have returned before the lines
    // are read and the logger is taken away.
    script.waitUntilReturned (1);
    juce::Logger::setCurrentLogger (nullptr);

    // Compares whole lines, so the id and the reason must both match: "download 1 failed: "
    // followed by the text given to fail.
    EXPECT_TRUE (capture.lines.contains ("download " + juce::String (id) + " failed: The site refused this download."));
}
} // namespace velm

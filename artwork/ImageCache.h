#pragma once

#include "artwork/ImageDecoder.h"

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace velm
{
/** Turns the store's image URLs into pictures without ever making the caller wait.

    get() answers at once: with the picture when it is in memory, otherwise with nullptr
    while a job on the cache's own pool reads the disk cache or downloads the file. When a
    job stores a picture the cache broadcasts a change, and the caller asks again. Only
    https URLs of the site's host and its subdomains are fetched. Pictures stay on disk
    between runs; a pass at construction bounds the disk cache by age and size.

    The cache knows pictures only through the installed ImageDecoder: the user interface
    installs one that builds its own image type, and nothing is fetched until it has.
*/
class ImageCache final : public juce::ChangeBroadcaster
{
public:
    /** Every limit and wait, with the values the program runs with. */
    struct Options
    {
        /** The disk cache; empty: AppPaths::imagesFolder(). */
        juce::File folder;

        /** Pictures kept in memory; the oldest stored goes first. */
        int memoryImages = 80;

        /** Width and height are each accepted from 1 to this, read from the file's header
            before anything is decoded.
        */
        int maxSide = 8192;

        juce::int64 maxDownloadBytes = 8388608;
        int connectTimeoutMs = 15000;
        int maxRedirects = 3;

        /** How long a URL whose fetch failed waits before it is tried again. */
        juce::int64 retryDelayMs = 300000;

        /** The disk cache keeps files modified within this time, newest first while
            their total stays at or under diskMaxBytes.
        */
        juce::int64 diskMaxAgeMs = 5184000000;
        juce::int64 diskMaxBytes = 157286400;

        /** Milliseconds since 1970, read on any thread; empty: the system clock. */
        std::function<juce::int64()> clock;
    };

    /** Starts the pool of two threads and queues the pruning of the disk cache. */
    ImageCache();
    explicit ImageCache (Options options);

    /** Removes the queued jobs and waits at most 5 s for running ones. */
    ~ImageCache() override;

    /** Installs what turns downloaded bytes into pictures. Call it once, on the message
        thread, before the first get(); until then get() fetches nothing.
    */
    void setDecoder (ImageDecoder decoder);

    /** The picture for `url` when it is in memory, else nullptr, queuing one fetch when
        the URL is allowed, not already being fetched, and not waiting after a failure.
        Meant for the message thread; it locks only briefly and never waits.
    */
    DecodedImage::Ptr get (const juce::String& url);

    /** True while a fetch of `url` is queued or running. */
    bool isPending (const juce::String& url) const;

    /** The disk cache's file for `url` (see imageCacheFileName). */
    juce::File cacheFileFor (const juce::String& url) const;

    /** True for an "https://" URL (exact case) whose host is the site's host or one of its
        subdomains, by the link guard's host rule: the host ends at the first "/", "?",
        "#", "\" or ":", and a URL with user information is refused.
    */
    static bool isAllowedImageUrl (const juce::String& url);

private:
    class FetchJob;

    juce::int64 now() const;
    DecodedImage::Ptr fetch (const juce::String& url, const juce::File& file, const ImageDecoder& decode,
                             const juce::ThreadPoolJob& job) const;
    DecodedImage::Ptr decodeBytes (const juce::MemoryBlock& bytes, const ImageDecoder& decode) const;
    std::optional<juce::MemoryBlock> download (const juce::String& url, const juce::ThreadPoolJob& job) const;
    void finish (const juce::String& url, DecodedImage::Ptr image);

    const Options options;
    const juce::File folder;

    juce::CriticalSection lock;
    ImageDecoder decoder;
    std::map<juce::String, DecodedImage::Ptr> images;
    std::deque<juce::String> order;
    std::set<juce::String> pending;
    std::map<juce::String, juce::int64> failedUntil;

    // Last, so that it is destroyed first: no job outlives the members it uses.
    juce::ThreadPool pool { 2 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageCache)
};
} // namespace velm

/*
 * Serves pictures from memory and fills that memory from disk or the network on a pool. A miss in
 * get() marks the URL as pending and queues a job; the job fetches and decodes without the lock,
 * then finish() takes the lock to store the picture or note the failure. The maps, the order list
 * and the decoder are shared between threads and are touched only under that lock.
 */
#include "artwork/ImageCache.h"

#include "site/Links.h"
#include "artwork/ImageDiskCache.h"
#include "net/HttpStream.h"
#include "storage/AppPaths.h"

#include <vector>

namespace velm
{
class ImageCache::FetchJob final : public juce::ThreadPoolJob
{
public:
    FetchJob (ImageCache& owner, juce::String imageUrl, juce::File cacheFile, ImageDecoder imageDecoder)
        : juce::ThreadPoolJob ("image fetch"), cache (owner), url (std::move (imageUrl)), file (std::move (cacheFile)),
          decode (std::move (imageDecoder))
    {
    }

    JobStatus runJob() override
    {
        // finish() runs for a null picture too; otherwise the URL would stay pending and never be
        // fetched again.
        cache.finish (url, cache.fetch (url, file, decode, *this));
        return jobHasFinished;
    }

private:
    ImageCache& cache;
    const juce::String url;
    const juce::File file;
    const ImageDecoder decode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FetchJob)
};

ImageCache::ImageCache() : ImageCache (Options {}) {}

ImageCache::ImageCache (Options cacheOptions)
    : options (std::move (cacheOptions)),
      folder (options.folder == juce::File() ? AppPaths::imagesFolder() : options.folder)
{
    // Pruning runs on the pool, so scanning the folder does not hold up construction.
    pool.addJob ([this] { pruneImageFolder (folder, now(), options.diskMaxAgeMs, options.diskMaxBytes); });
}

ImageCache::~ImageCache()
{
    // Running jobs are asked to stop; a download notices this between two reads, so one blocked
    // read can use up part of the wait.
    pool.removeAllJobs (true, 5000);
}

void ImageCache::setDecoder (ImageDecoder newDecoder)
{
    const juce::ScopedLock scope (lock);
    decoder = std::move (newDecoder);
}

DecodedImage::Ptr ImageCache::get (const juce::String& url)
{
    if (! isAllowedImageUrl (url))
        return {};

    ImageDecoder decode;

    {
        const juce::ScopedLock scope (lock);

        if (auto found = images.find (url); found != images.end())
            return found->second;

        // Without a decoder the URL is not marked as pending, so a later call can still queue it.
        if (! decoder || pending.count (url) > 0)
            return {};

        // With the default delay, a failure at 1000 blocks the URL until 301000, and at exactly
        // that time it may be tried again.
        if (auto failed = failedUntil.find (url); failed != failedUntil.end() && now() < failed->second)
            return {};

        // Checking and marking happen under one lock, so two callers cannot both queue the same
        // URL.
        pending.insert (url);
        decode = decoder;
    }

    // The pool deletes the job when it is done. The job holds its own copy of the decoder and so
    // needs no lock to use it.
    pool.addJob (new FetchJob (*this, url, cacheFileFor (url), std::move (decode)), true);
    return {};
}

bool ImageCache::isPending (const juce::String& url) const
{
    const juce::ScopedLock scope (lock);
    return pending.count (url) > 0;
}

juce::File ImageCache::cacheFileFor (const juce::String& url) const
{
    return folder.getChildFile (imageCacheFileName (url));
}

bool ImageCache::isAllowedImageUrl (const juce::String& url)
{
    return url.startsWith ("https://") && isSiteHost (urlHost (url));
}

juce::int64 ImageCache::now() const
{
    return options.clock ? options.clock() : juce::Time::currentTimeMillis();
}

DecodedImage::Ptr ImageCache::fetch (const juce::String& url, const juce::File& file, const ImageDecoder& decode,
                                     const juce::ThreadPoolJob& job) const
{
    // A file that cannot be read whole or decoded is fetched again, and overwritten.
    if (juce::MemoryBlock stored; file.loadFileAsData (stored))
        if (auto image = decodeBytes (stored, decode))
            return image;

    auto downloaded = download (url, job);

    if (! downloaded)
        return {};

    auto image = decodeBytes (*downloaded, decode);

    // Only bytes that decoded are written to disk, and in their downloaded form. A failed write
    // does not matter to the caller, who still gets the picture.
    if (image && folder.createDirectory().wasOk())
        file.replaceWithData (downloaded->getData(), downloaded->getSize());

    return image;
}

DecodedImage::Ptr ImageCache::decodeBytes (const juce::MemoryBlock& bytes, const ImageDecoder& decode) const
{
    // The size is checked from the header alone, so an oversized picture is refused before memory
    // is spent on its pixels. Stored and downloaded bytes both pass through here.
    auto header = readImageHeader (bytes.getData(), bytes.getSize());

    if (! header || ! hasAcceptedSize (*header, options.maxSide))
        return {};

    return decode (bytes, *header);
}

std::optional<juce::MemoryBlock> ImageCache::download (const juce::String& url, const juce::ThreadPoolJob& job) const
{
    HttpRequest request;
    request.url = url;
    request.timeoutMs = options.connectTimeoutMs;
    request.maxRedirects = options.maxRedirects;
    request.maxBodyBytes = options.maxDownloadBytes;

    HttpStream stream (std::move (request));

    // An error page is never cached as the picture, even when it is one.
    if (job.shouldExit() || ! stream.open() || stream.getStatusCode() < 200 || stream.getStatusCode() > 299)
        return {};

    juce::MemoryOutputStream body;
    std::vector<char> piece (65536);

    for (;;)
    {
        if (job.shouldExit())
            return {};

        auto count = stream.read (piece.data(), (int) piece.size());

        // A read error drops what has arrived so far; only a count of 0, the end of the body,
        // returns the bytes.
        if (count < 0)
            return {};

        if (count == 0)
            return body.getMemoryBlock();

        body.write (piece.data(), (size_t) count);
    }
}

void ImageCache::finish (const juce::String& url, DecodedImage::Ptr image)
{
    const bool stored = image != nullptr;

    {
        const juce::ScopedLock scope (lock);
        // Clearing the mark and storing the result share one lock scope. Between two scopes, get()
        // could find the URL neither pending nor stored and queue it again.
        pending.erase (url);

        if (stored)
        {
            images[url] = std::move (image);
            // get() queues no URL that is stored or pending, so a URL stands here once and this
            // list holds the same keys as the map.
            order.push_back (url);
            failedUntil.erase (url);

            // With a limit of 80, storing picture 81 removes the one stored first, however
            // recently it was asked for.
            while ((int) order.size() > options.memoryImages)
            {
                images.erase (order.front());
                order.pop_front();
            }
        }
        else
        {
            failedUntil[url] = now() + options.retryDelayMs;
        }
    }

    // The change is sent after the lock is released and only for a new picture; a failure tells
    // listeners nothing.
    if (stored)
        sendChangeMessage();
}
} // namespace velm

/*
 * Checks the image cache from outside: which addresses it accepts, when it asks the network, what
 * it keeps in memory and on disk, and which files it prunes. get() answers at once from memory or
 * returns null and starts a background load, so most tests call get(), wait until isPending()
 * turns false, then call get() again. Request counts on the local server tell a disk load from a
 * download, and counts of decoder calls tell a refusal before decoding from one after it. The
 * retry test moves the fixture's clock by hand; pruning tests set file ages instead.
 */
#include "core/ImageTestSupport.h"
#include "core/StoreFixture.h"
#include "artwork/ImageCache.h"
#include "artwork/ImageDiskCache.h"
#include "storage/AppPaths.h"
#include "support/TempHome.h"
#include "tools/store/ArtworkRoutes.h"
#include "tools/store/DemoData.h"

#include <gtest/gtest.h>

namespace velm::test
{
namespace
{
// The size is passed along because image bytes contain zeros, at which a plain C string would end.
std::string asString (const juce::MemoryBlock& bytes)
{
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // A file that can't be read leaves the block empty, so a comparison with the expected bytes
    // fails rather than the helper.
    file.loadFileAsData (bytes);
    return bytes;
}

// A failed ASSERT returns from this helper only; the calling test is marked as failed but runs on.
void writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// One day in milliseconds, 86,400,000. The 64-bit type matters in products: 60 * day is
// 5,184,000,000, too large for 32 bits.
const juce::int64 day = 24 * 60 * 60 * 1000;
} // namespace

// The cache against the local store, with a temporary home, a fake decoder and a clock
// the test moves.
class ImageCacheTest : public StoreFixture
{
protected:
    // The base fixture goes first because the tests build their addresses from its server. The
    // decoder is installed before any test calls get(), since without one the cache starts no
    // load.
    void SetUp() override
    {
        StoreFixture::SetUp();
        ImageCache::Options options;
        // The cache reads the time through this callback, so adding to clockMs moves its idea of
        // now without sleeping. The value is atomic so that it can be read on another thread while
        // a test changes it.
        options.clock = [this] {
            return clockMs.load();
        };
        cache = std::make_unique<ImageCache> (options);
        cache->setDecoder (decoder.decoder());
        cache->addChangeListener (&changes);
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the cache goes while the server, the clock and the listener it
        // was given still exist.
        cache.reset();
        StoreFixture::TearDown();
    }

    juce::String url (const std::string& path) const { return juce::String (server.origin() + path); }

    void serve (const std::string& path, const juce::MemoryBlock& bytes)
    {
        // The body is copied into the handler, which runs later, after the caller's block may be
        // gone. Calling serve() for a path that already has a route makes the new answer the one
        // that counts, as the retry test needs.
        server.route ("GET", path, [body = asString (bytes)] (const httplib::Request&, httplib::Response& response) {
            response.set_content (body, "image/png");
        });
    }

    /** Waits until no fetch of `address` is queued or running. */
    bool settled (const juce::String& address) const
    {
        // True also for an address that was refused or never asked for, and for a fetch that
        // failed, so it says nothing about success.
        return waitUntil ([&] { return ! cache->isPending (address); });
    }

    /** get(), then the picture once the fetch it started has ended. */
    DecodedImage::Ptr fetched (const juce::String& address)
    {
        // A hit returns straight away. On a miss this first call is also what starts the load, and
        // the second get() below collects the result. After a failure that second call gives null
        // and starts nothing new, because the retry delay has begun and the clock stands still.
        if (auto image = cache->get (address))
            return image;

        EXPECT_TRUE (settled (address));
        return cache->get (address);
    }

    TempHome home;
    // Starts at the real time and then stands still until a test adds to it.
    std::atomic<juce::int64> clockMs { juce::Time::currentTimeMillis() };
    FakeDecoder decoder;
    ChangeCounter changes;
    std::unique_ptr<ImageCache> cache;
};

TEST_F (ImageCacheTest, OnlyHttpsUrlsOfTheSiteHostAreFetched)
{
    const std::string path = "/wp-content/uploads/velm/art.png";
    serve (path, fakePng (40, 30));
    const auto port = juce::String (server.port());

    // Each address differs from an accepted one in a single respect: plain http, an upper-case
    // scheme, another name for the same machine, a user part, or a longer host that merely begins
    // with the right one.
    for (auto& refused : { "http://127.0.0.1:" + port, "HTTPS://127.0.0.1:" + port, "https://localhost:" + port,
                           "https://user@127.0.0.1:" + port, "https://127.0.0.1.example:" + port })
    {
        SCOPED_TRACE (refused);
        EXPECT_EQ (cache->get (refused + path.c_str()), nullptr);
        // Null alone would also be the answer for a load just started; not being pending shows
        // that none was.
        EXPECT_FALSE (cache->isPending (refused + path.c_str()));
    }

    auto image = fetched (url (path));
    ASSERT_NE (image, nullptr);
    EXPECT_EQ (image->getWidth(), 40);
    EXPECT_EQ (server.countRequests (path), 1u);
    // Counts requests to every path, so it also proves that none of the refused addresses reached
    // the server.
    EXPECT_EQ (server.requests().size(), 1u);
}

TEST_F (ImageCacheTest, AGetWhileTheFirstFetchRunsMakesNoSecondRequest)
{
    const std::string path = "/art/slow.png";
    server.route ("GET", path,
                  [this, body = asString (fakePng (30, 30))] (const httplib::Request&, httplib::Response& response) {
                      server.stallAfter (response, 200, body, 10);
                  });

    EXPECT_EQ (cache->get (url (path)), nullptr);
    // Waits for the request to arrive, so that the second get() meets a fetch that is running and
    // not just queued.
    ASSERT_TRUE (waitUntil ([&] { return server.countRequests (path) == 1; }));

    EXPECT_EQ (cache->get (url (path)), nullptr);
    EXPECT_TRUE (cache->isPending (url (path)));

    // One pool thread is held by the stalled fetch. A second job for the same URL would take
    // the other thread and stall too, and the next picture could never arrive.
    const std::string next = "/art/next.png";
    serve (next, fakePng (8, 8));
    EXPECT_NE (fetched (url (next)), nullptr);

    // Has to come before the wait: the stalled fetch can't end until the server lets it go.
    server.releaseStalled();
    ASSERT_TRUE (settled (url (path)));
    EXPECT_EQ (server.countRequests (path), 1u);
}

TEST_F (ImageCacheTest, AStoredPictureIsBroadcastAndItsBytesGoToDiskAsReceived)
{
    const std::string path = "/wp-content/uploads/velm/velm-verb.png";
    const auto bytes = fakePng (1800, 1200);
    serve (path, bytes);

    EXPECT_EQ (cache->get (url (path)), nullptr);
    // Waits for the change message and not for isPending(), so a cache that stored the picture
    // without telling its listeners would fail here.
    ASSERT_TRUE (waitUntil ([&] { return changes.count > 0; }));

    auto image = cache->get (url (path));
    ASSERT_NE (image, nullptr);
    EXPECT_EQ (image->getWidth(), 1800);
    EXPECT_EQ (server.countRequests (path), 1u);

    auto file = cache->cacheFileFor (url (path));
    EXPECT_EQ (file.getParentDirectory(), AppPaths::imagesFolder());
    EXPECT_TRUE (file.isAChildOf (home.folder()));
    // Equal bytes show that the download itself is stored, not a picture encoded again after
    // decoding.
    EXPECT_EQ (contentsOf (file), bytes);
}

TEST_F (ImageCacheTest, SizesOutsideOneTo8192AreRefusedBeforeDecoding)
{
    struct Case
    {
        juce::uint32 width, height;
        bool accepted;
    };

    // The fake PNG only states its size, so huge cases cost nothing to serve. At four bytes a
    // pixel, 100000 x 100000 would need 40 GB, which is why the size must be judged before a
    // decoder sees it.
    const Case cases[] = { { 8193, 100, false }, { 100, 8193, false }, { 100000, 100000, false },
                           { 0, 100, false },    { 8192, 8192, true }, { 1, 1, true } };
    int number = 0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        // A new path for each case, /art/1.png to /art/6.png, so no case finds the result of an
        // earlier one in memory, on disk or among the failures.
        const auto path = "/art/" + std::to_string (++number) + ".png";
        serve (path, fakePng (c.width, c.height));
        const int decodesBefore = *decoder.calls;

        auto image = fetched (url (path));

        EXPECT_EQ (image != nullptr, c.accepted);
        // A refused size must add no decoder call. Checking the null result alone would not show
        // whether the decoder had been run first.
        EXPECT_EQ (*decoder.calls - decodesBefore, c.accepted ? 1 : 0);
        EXPECT_EQ (cache->cacheFileFor (url (path)).existsAsFile(), c.accepted);
    }
}

TEST_F (ImageCacheTest, The81stStoredImageEvictsTheFirstWhichReloadsFromDisk)
{
    auto path = [] (int i) {
        return "/art/" + std::to_string (i) + ".png";
    };

    // The first comes from the store; the other 80 are on disk already, which keeps the test quick.
    serve (path (0), fakePng (10, 10));
    ASSERT_NE (fetched (url (path (0))), nullptr);

    for (int i = 1; i <= 80; ++i)
    {
        // Written before the first get() for this path, so the load finds the file and the server
        // is never asked.
        writeFile (cache->cacheFileFor (url (path (i))), fakePng (10, 10, i));
        ASSERT_NE (fetched (url (path (i))), nullptr) << i;
    }

    // Pictures 1 and 80 are checked before picture 0, because asking for 0 loads it again and puts
    // 81 pictures in play once more, which could push out another.
    EXPECT_NE (cache->get (url (path (1))), nullptr);
    EXPECT_NE (cache->get (url (path (80))), nullptr);

    // Null shows that picture 0 has left memory, and the same call starts its reload. The request
    // count staying at 1 shows that the reload came from disk.
    EXPECT_EQ (cache->get (url (path (0))), nullptr);
    ASSERT_TRUE (settled (url (path (0))));
    EXPECT_NE (cache->get (url (path (0))), nullptr);
    EXPECT_EQ (server.countRequests (path (0)), 1u);
    EXPECT_EQ (server.requests().size(), 1u);
}

TEST_F (ImageCacheTest, AFailedUrlWaitsTheRetryDelayThenIsTriedAgain)
{
    const std::string path = "/art/late.png";
    server.route ("GET", path, [] (const httplib::Request&, httplib::Response& response) {
        response.status = 503;
        response.set_content ("busy", "text/plain");
    });

    EXPECT_EQ (fetched (url (path)), nullptr);
    EXPECT_EQ (server.countRequests (path), 1u);

    // The delay is 300000 ms, five minutes. At 299999 ms after the failure get() must still start
    // nothing; the single millisecond added below reaches 300000 exactly, and that already allows
    // a new try.
    clockMs += 300000 - 1;
    EXPECT_EQ (cache->get (url (path)), nullptr);
    EXPECT_FALSE (cache->isPending (url (path)));
    EXPECT_EQ (server.countRequests (path), 1u);

    // The good answer is in place before the clock reaches the limit, so the second request is the
    // one that succeeds.
    serve (path, fakePng (20, 20));
    clockMs += 1;
    auto image = fetched (url (path));
    EXPECT_NE (image, nullptr);
    EXPECT_EQ (server.countRequests (path), 2u);
}

TEST_F (ImageCacheTest, AnErrorAnswerIsNeverStoredEvenWhenItIsAPicture)
{
    const std::string path = "/art/missing.png";
    // The body is a picture the cache would otherwise accept, so only the 404 status can be the
    // reason for refusing it.
    server.route ("GET", path,
                  [body = asString (fakePng (20, 20))] (const httplib::Request&, httplib::Response& response) {
                      response.status = 404;
                      response.set_content (body, "image/png");
                  });

    EXPECT_EQ (fetched (url (path)), nullptr);
    EXPECT_FALSE (cache->cacheFileFor (url (path)).exists());
}

TEST_F (ImageCacheTest, ACutCacheFileIsReplacedByAFreshDownload)
{
    const std::string path = "/art/cut.png";
    const auto bytes = fakePng (64, 48);
    serve (path, bytes);
    const auto file = cache->cacheFileFor (url (path));
    // The damaged copy is in place before the first get(), so the cache meets it before it turns
    // to the server. One request and a file equal to the full bytes show that it was rejected and
    // then overwritten.
    writeFile (file, juce::MemoryBlock (bytes.getData(), bytes.getSize() - 5));

    auto image = fetched (url (path));

    ASSERT_NE (image, nullptr);
    EXPECT_EQ (image->getWidth(), 64);
    EXPECT_EQ (server.countRequests (path), 1u);
    EXPECT_EQ (contentsOf (file), bytes);
}

TEST_F (ImageCacheTest, ABodyAboveTheCapFails)
{
    const std::string path = "/art/huge.png";
    auto bytes = fakePng (10, 10);
    // One byte more than 8 MiB. The block starts with a good PNG, so the length is what makes it
    // fail; the bytes after the PNG don't matter.
    juce::MemoryBlock huge (8388608 + 1);
    huge.copyFrom (bytes.getData(), 0, bytes.getSize());
    serve (path, huge);

    EXPECT_EQ (fetched (url (path)), nullptr);
    EXPECT_FALSE (cache->cacheFileFor (url (path)).exists());
}

TEST_F (ImageCacheTest, EveryDemoProductsPictureIsServedOnTheSiteHost)
{
    velm::store::addArtworkRoutes (server);
    auto catalogue = velm::store::demo::catalogue (server.origin(), "linux", true, {});
    auto* products = catalogue["products"].getArray();
    // These two checks keep the loop from passing without having tested a single product.
    ASSERT_NE (products, nullptr);
    ASSERT_FALSE (products->isEmpty());

    for (auto& product : *products)
    {
        const auto address = product["image_url"].toString();
        SCOPED_TRACE (address);
        auto image = fetched (address);
        ASSERT_NE (image, nullptr);

        // The last part of the address is also the file's name in the artwork folder, which gives
        // the expected size independently of the cache.
        auto file = velm::store::demoArtworkFolder().getChildFile (address.fromLastOccurrenceOf ("/", false, false));
        auto bytes = contentsOf (file);
        auto header = readImageHeader (bytes.getData(), bytes.getSize());
        ASSERT_TRUE (header);
        EXPECT_EQ (image->getWidth(), header->width);
        EXPECT_EQ (image->getHeight(), header->height);
    }
}

// Without a store: the site is a named host, and the pictures are already on disk.
class ImageCacheHostTest : public ::testing::Test
{
protected:
    TempHome home;
    ScopedSite site { { "https://orvonic.example", {}, {}, {} } };
};

TEST_F (ImageCacheHostTest, TheSiteAndItsSubdomainsPassByTheLinkGuardsHostRule)
{
    struct Case
    {
        const char* url;
        bool allowed;
    };

    const Case cases[] = {
        { "https://orvonic.example/a.png", true },
        { "https://art.orvonic.example/a.png", true },
        { "https://ORVONIC.example:443/a.png?v=2", true },
        { "https://orvonic.example", true },
        { "http://orvonic.example/a.png", false },
        { "Https://orvonic.example/a.png", false },
        { "https://notorvonic.example/a.png", false },
        { "https://orvonic.example.evil.test/a.png", false },
        { "https://evil.test\\@orvonic.example/a.png", false },
        { "https://evil.test?@orvonic.example/", false },
        { "https://evil.test#.orvonic.example", false },
        { "https://user@orvonic.example/a.png", false },
        { "https://orvonic.example@evil.test/a.png", false },
        { "orvonic.example/a.png", false },
        { "", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        EXPECT_EQ (ImageCache::isAllowedImageUrl (c.url), c.allowed);
    }
}

TEST_F (ImageCacheHostTest, ASubdomainPictureIsLoadedAndAnotherHostsIsNot)
{
    FakeDecoder decoder;
    ImageCache cache;
    cache.setDecoder (decoder.decoder());
    const juce::String allowed ("https://cdn.orvonic.example/a.png"),
        refused ("https://orvonic.example.evil.test/a.png");
    writeFile (cache.cacheFileFor (allowed), fakePng (12, 34));
    // The refused address has a good file on disk too, so its null result can only come from the
    // address.
    writeFile (cache.cacheFileFor (refused), fakePng (12, 34));

    EXPECT_EQ (cache.get (refused), nullptr);
    EXPECT_EQ (cache.get (allowed), nullptr);
    ASSERT_TRUE (waitUntil ([&] { return ! cache.isPending (allowed); }));

    auto image = cache.get (allowed);
    ASSERT_NE (image, nullptr);
    EXPECT_EQ (image->getHeight(), 34);
    EXPECT_EQ (cache.get (refused), nullptr);
    EXPECT_FALSE (cache.isPending (refused));
    // One call, for the allowed picture: the other file was never even decoded.
    EXPECT_EQ (*decoder.calls, 1);
}

TEST_F (ImageCacheHostTest, NothingIsFetchedBeforeADecoderIsInstalled)
{
    ImageCache cache;
    const juce::String address ("https://orvonic.example/a.png");
    writeFile (cache.cacheFileFor (address), fakePng (5, 5));

    EXPECT_EQ (cache.get (address), nullptr);
    // Read straight after get(), with no wait, because nothing may have been queued. The call must
    // not count as a failure either, or the retry delay would block the get() that follows
    // setDecoder().
    EXPECT_FALSE (cache.isPending (address));

    FakeDecoder decoder;
    cache.setDecoder (decoder.decoder());
    EXPECT_EQ (cache.get (address), nullptr);
    ASSERT_TRUE (waitUntil ([&] { return ! cache.isPending (address); }));
    EXPECT_NE (cache.get (address), nullptr);
}

TEST (ImageCacheFileName, HashInHexWithoutLeadingZerosAndAShortLetterExtension)
{
    struct Case
    {
        const char* url;
        const char* name;
    };

    // The hash of "a" is 97 = 0x61; the other value is the same fold (h = h * 101 + c) done by hand.
    const Case cases[] = {
        { "a", "61.a" },
        { "https://cdn.example/art.PNG?v=3", "a1bbb087a9c9853c.png" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        EXPECT_EQ (imageCacheFileName (c.url), c.name);
    }

    struct ExtensionCase
    {
        const char* url;
        const char* extension;
    };

    // The text after the last dot counts, cut at a question mark and put in lower case; unless it
    // is a short run of letters, the name ends in ".img". For "a.png?v=1.5" the last dot is inside
    // the query and leaves "5", and for "no-extension" it is the one in the host name, so both
    // fall back.
    const ExtensionCase extensions[] = {
        { "https://cdn.example/art.PNG?v=3", ".png" },
        { "https://cdn.example/image.jpeg2", ".img" },
        { "https://cdn.example/photo.jpeg", ".jpeg" },
        { "https://cdn.example/photo.abcdef", ".img" },
        { "https://cdn.example/banner.webp?size=large", ".webp" },
        { "https://cdn.example/a.png?v=1.5", ".img" },
        { "https://cdn.example/banner.GIF?", ".gif" },
        { "https://cdn.example/no-extension", ".img" },
        { "https://host/no-dot-at-all", ".img" },
        { "https://cdn.example/trailing.", ".img" },
        { "https://cdn.example/a.png#frame", ".img" },
    };

    for (auto& c : extensions)
    {
        SCOPED_TRACE (c.url);
        EXPECT_TRUE (imageCacheFileName (c.url).endsWith (c.extension)) << imageCacheFileName (c.url);
    }
}

class ImagePruningTest : public ::testing::Test
{
protected:
    juce::File file (const juce::String& name, juce::int64 size, juce::int64 ageMs)
    {
        auto result = folder.getChildFile (name);
        {
            // The inner block closes the stream before the size is read and the time is set; a
            // later write on closing could otherwise change both.
            juce::FileOutputStream out (result);
            EXPECT_TRUE (out.openedOk());

            // Large files stay sparse: only their last byte is written.
            if (size > 0)
            {
                out.setPosition (size - 1);
                out.writeByte (1);
            }
        }
        EXPECT_EQ (result.getSize(), size);
        EXPECT_TRUE (result.setLastModificationTime (juce::Time (now - ageMs)));
        return result;
    }

    // Members are initialised in this order: the temporary home has to be in place before
    // imagesFolder() is asked for its path.
    TempHome home;
    juce::File folder = AppPaths::imagesFolder();
    // Taken once, so all ages in a test are measured from the same instant.
    juce::int64 now = juce::Time::currentTimeMillis();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }
};

TEST_F (ImagePruningTest, TheNewestFilesSurviveWhileTheirTotalFits)
{
    auto newest = file ("1.png", 400, 1000);
    auto second = file ("2.png", 300, 2000);
    auto third = file ("3.png", 300, 3000); // the total is now exactly the limit
    auto fourth = file ("4.png", 10, 4000);
    auto fifth = file ("5.png", 1, 5000);

    // Counting from the newest, 400 + 300 + 300 = 1000 just fits. The fourth file would make 1010
    // and the fifth 1001, so both go. All are seconds old, so age plays no part.
    pruneImageFolder (folder, now, 60 * day, 1000);

    for (auto& kept : { newest, second, third })
        EXPECT_TRUE (kept.existsAsFile()) << kept.getFileName();

    for (auto& deleted : { fourth, fifth })
        EXPECT_FALSE (deleted.exists()) << deleted.getFileName();
}

TEST_F (ImagePruningTest, AFileOlderThanTheAgeLimitGoesWhateverItsSize)
{
    auto fresh = file ("fresh.png", 10, 59 * day);
    auto old = file ("old.png", 1, 60 * day + 1000);

    // The two files total 11 bytes against a limit of 150 MiB, so only age can remove one: 59 days
    // stays, 60 days and one second goes.
    pruneImageFolder (folder, now, 60 * day, 157286400);

    EXPECT_TRUE (fresh.existsAsFile());
    EXPECT_FALSE (old.exists());
}

TEST_F (ImagePruningTest, TheCachePrunesAtStartWithTheDefaultLimits)
{
    const juce::int64 fifty = 50 * 1024 * 1024;
    std::vector<juce::File> kept;

    // Three files of 50 MiB make exactly 157286400 bytes, the default total, so all three may stay
    // and the fourth may not.
    for (int i = 0; i < 3; ++i)
        kept.push_back (file (juce::String (i) + ".png", fifty, (i + 1) * 1000));

    auto beyondTotal = file ("3.png", fifty, 4000);
    auto old = file ("old.png", 1, 61 * day);

    ImageCache cache;

    // The constructor may return before pruning is done. Both deletions are awaited first, and
    // only then are the survivors checked.
    ASSERT_TRUE (waitUntil ([&] { return ! beyondTotal.exists() && ! old.exists(); }));

    for (auto& survivor : kept)
        EXPECT_TRUE (survivor.existsAsFile()) << survivor.getFileName();
}
} // namespace velm::test

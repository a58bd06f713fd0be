/*
 * Runs the background writer and the sequential reader on real files and compares the results byte
 * for byte. patternText makes the content, writeInPieces feeds it to a writer and contentOf reads
 * the file back. A callback in the writer's options receives the same bytes, and the tests collect
 * them in a string that they compare only after a flush or once the writer is gone. Failures are
 * brought about with a file size limit and with paths that do not exist.
 */
#include "platform/BackgroundFileWriter.h"
#include "platform/SequentialFileReader.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <string>

namespace velm
{
namespace
{
using Writer = platform::BackgroundFileWriter;

// The first term alone would repeat every 256 bytes and make all 4096-byte blocks equal. The
// second moves the pattern on by one every 4093 bytes, so swapped or repeated neighbouring blocks
// show up: with seed 3, byte 0 is 3 and byte 4096 is 4.
std::string patternText (size_t size, int seed)
{
    std::string text (size, ' ');

    for (size_t i = 0; i < size; ++i)
        text[i] = (char) ((i * 31 + i / 4093 + (size_t) seed) & 0xff);

    return text;
}

std::string contentOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
}

// Hands the text over in pieces of changing sizes, by turns in place (space, then commit)
// and copied in (write).
bool writeInPieces (Writer& writer, const std::string& text)
{
    size_t done = 0;

    // The pieces run 1, 11, 41, 131 and so on, and stay between 1 and 300007 bytes, so they fall
    // on both sides of the small buffer sizes.
    for (size_t piece = 1, turn = 0; done < text.size(); piece = (piece * 3 + 7) % 300007 + 1, ++turn)
    {
        auto count = std::min (piece, text.size() - done);

        if (turn % 2 == 0)
        {
            // Space in place ends with the current buffer, so the piece is cut to fit and the rest
            // is left for the next turn. A piece given to write() is not cut and may be larger
            // than a buffer.
            count = std::min (count, writer.spaceSize());
            std::memcpy (writer.space(), text.data() + done, count);

            if (! writer.commit (count))
                return false;
        }
        else if (! writer.write (text.data() + done, count))
        {
            return false;
        }

        done += count;
    }

    return true;
}
} // namespace

// Whatever the sizes of the pieces, the buffers and the file, the file and the reader get
// every byte once, in order; a file started empty loses its old content, one continued keeps it.
TEST (BackgroundFileWriter, FileAndReaderGetExactlyTheBytesCommitted)
{
    test::TempHome home;
    auto file = home.folder().getChildFile ("out.bin");

    struct Case
    {
        const char* what;
        size_t bufferBytes;
        int buffers;
        bool keepOutOfCache;
        Writer::Start start;
        size_t size;
    };

    const Case cases[] = {
        { "nothing at all", 4096, 2, false, Writer::Start::empty, 0 },
        { "one byte", 4096, 2, false, Writer::Start::empty, 1 },
        { "exactly one buffer", 4096, 2, false, Writer::Start::empty, 4096 },
        { "the ring many times over, with a tail", 4096, 3, false, Writer::Start::empty, 4096 * 50 + 17 },
        { "a buffer size rounded up to whole pages", 1000, 2, false, Writer::Start::empty, 100000 },
        { "continuing a file", 65536, 4, false, Writer::Start::atEnd, 300001 },
        { "kept out of the cache, well past its window", 1 << 20, 4, true, Writer::Start::empty, (40 << 20) + 5 },
        { "kept out of the cache, continuing a file", 1 << 20, 4, true, Writer::Start::atEnd, (36 << 20) + 3 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const std::string earlier = "earlier content\n";
        // Each case starts with these 16 bytes in the file, so an empty start has something to
        // remove and a continued file starts at an offset that is no multiple of a page.
        // Continuing with 300001 bytes ends at 16 + 300001 + 1 = 300018.
        file.replaceWithData (earlier.data(), earlier.size());
        const auto text = patternText (c.size, (int) c.size);
        std::string seen;

        Writer::Options options;
        options.bufferBytes = c.bufferBytes;
        options.buffers = c.buffers;
        options.keepOutOfCache = c.keepOutOfCache;
        options.reader = [&seen] (const char* data, size_t size) { seen.append (data, size); };

        {
            // The block ends the writer's life before the file is read. The last "!" is never
            // flushed, so the destructor has to write it.
            Writer writer (file, c.start, options);
            ASSERT_TRUE (writer.openedOk());
            ASSERT_TRUE (writeInPieces (writer, text));

            // A flush in the middle of a buffer leaves the writer usable.
            ASSERT_TRUE (writer.flush());
            // The reader has had everything once flush returns, and gets only new bytes, not the
            // earlier content of a continued file. Comparing inside EXPECT_TRUE keeps a failure
            // from printing megabytes.
            EXPECT_TRUE (seen == text);
            ASSERT_TRUE (writer.write ("!", 1));
        }

        auto expected = (c.start == Writer::Start::atEnd ? earlier : std::string()) + text + "!";
        EXPECT_TRUE (contentOf (file) == expected) << "file of " << file.getSize() << " bytes";
        EXPECT_TRUE (seen == text + "!");
    }
}

// A full disk ends the file where it broke: the bytes before are whole, nothing after a gap
// is written, and every call says so; the reader still sees everything, so a hash completes.
TEST (BackgroundFileWriter, FailedWriteLeavesAPrefixAndIsReported)
{
    test::TempHome home;
    auto file = home.folder().getChildFile ("out.bin");
    const auto text = patternText (1 << 20, 3);
    std::string seen;

    Writer::Options options;
    options.bufferBytes = 65536;
    options.reader = [&seen] (const char* data, size_t size) { seen.append (data, size); };

    {
        // The limit lies between one and two buffers of 65536 bytes, so the break falls inside the
        // second. It is declared before the writer and so is still in force while the writer's
        // destructor runs.
        test::ScopedFileSizeLimit full (100000);
        Writer writer (file, Writer::Start::empty, options);
        ASSERT_TRUE (writer.openedOk());

        // The results are ignored because the writing happens in the background, and which call
        // first reports the failure is not fixed. The text is exactly 256 pieces of 4096 bytes, so
        // the last piece does not run past its end.
        for (size_t done = 0; done < text.size(); done += 4096)
            writer.write (text.data() + done, 4096);

        EXPECT_FALSE (writer.flush());
        // The failure stays: even a commit of no bytes reports it.
        EXPECT_FALSE (writer.commit (0));
        EXPECT_FALSE (writer.write ("x", 1));
    }

    auto kept = contentOf (file);
    EXPECT_GT (kept.size(), 0u);
    EXPECT_LE (kept.size(), 100000u);
    EXPECT_TRUE (kept == text.substr (0, kept.size()));
    // The one extra byte is the "x", which write() refused for the file but the reader still
    // received.
    EXPECT_EQ (seen.size(), text.size() + 1);
}

TEST (BackgroundFileWriter, FileThatCannotBeOpenedTakesNothing)
{
    test::TempHome home;
    Writer writer (home.folder().getChildFile ("missing folder").getChildFile ("out.bin"), Writer::Start::empty, {});

    EXPECT_FALSE (writer.openedOk());
    // No space goes with a size of 0, so a caller that limits its copy to spaceSize() copies
    // nothing.
    EXPECT_EQ (writer.space(), nullptr);
    EXPECT_EQ (writer.spaceSize(), 0u);
    EXPECT_FALSE (writer.commit (0));
    EXPECT_FALSE (writer.write ("x", 1));
    EXPECT_FALSE (writer.flush());
}

TEST (SequentialFileReader, ReadsEveryByteInOrderThenTheEnd)
{
    test::TempHome home;
    auto file = home.folder().getChildFile ("in.bin");

    // Past the window behind which the reader drops what it read.
    const auto text = patternText ((40 << 20) + 11, 5);
    file.replaceWithData (text.data(), text.size());

    // The odd size makes reads start at offsets that are not page boundaries. The large one leaves
    // a last read of 11 bytes.
    for (size_t piece : { (size_t) 4093, (size_t) 4 << 20 })
    {
        SCOPED_TRACE (piece);
        platform::SequentialFileReader reader (file);
        ASSERT_TRUE (reader.openedOk());

        std::string read;
        std::string buffer (piece, '\0');

        for (juce::int64 count; (count = reader.read (buffer.data(), piece)) > 0;)
        {
            // A short count is accepted only for the read that reaches the end of the file.
            EXPECT_TRUE ((size_t) count == piece || read.size() + (size_t) count == text.size());
            read.append (buffer.data(), (size_t) count);
        }

        // The loop also ends on an error, so this tells the end of the file, which keeps giving 0,
        // from a failure, which gives -1.
        EXPECT_EQ (reader.read (buffer.data(), piece), 0);
        EXPECT_TRUE (read == text);
    }

    platform::SequentialFileReader missing (home.folder().getChildFile ("missing.bin"));
    char byte;
    EXPECT_FALSE (missing.openedOk());
    EXPECT_EQ (missing.read (&byte, 1), -1);
}
} // namespace velm

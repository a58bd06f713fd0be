#pragma once

#include "artwork/ImageDecoder.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace velm::test
{
/** Appends big-endian 32-bit values, the way PNG stores them. */
inline void appendBigEndian32 (juce::MemoryOutputStream& out, juce::uint32 value)
{
    out.writeByte ((char) (value >> 24));
    out.writeByte ((char) (value >> 16));
    out.writeByte ((char) (value >> 8));
    out.writeByte ((char) value);
}

/** A PNG-shaped file: signature, an IHDR stating the size, a chunk of `salt` bytes so that
    files differ, and the IEND chunk. Its pixels are never read by the fake decoder.
*/
inline juce::MemoryBlock fakePng (juce::uint32 width, juce::uint32 height, int salt = 0)
{
    juce::MemoryOutputStream out;
    out.write ("\x89PNG\r\n\x1a\n", 8);
    appendBigEndian32 (out, 13);
    out.write ("IHDR", 4);
    appendBigEndian32 (out, width);
    appendBigEndian32 (out, height);
    out.write ("\x08\x06\x00\x00\x00", 5);
    appendBigEndian32 (out, 0);
    appendBigEndian32 (out, 4);
    out.write ("tEXt", 4);
    appendBigEndian32 (out, (juce::uint32) salt);
    appendBigEndian32 (out, 0);
    out.write ("\x00\x00\x00\x00IEND\xae\x42\x60\x82", 12);
    return out.getMemoryBlock();
}

/** A picture of the size the header states. */
class FakePicture final : public DecodedImage
{
public:
    FakePicture (int w, int h) : width (w), height (h) {}
    int getWidth() const override { return width; }
    int getHeight() const override { return height; }

private:
    int width, height;
};

/** Decodes fakePng files: a picture of the header's size when the file ends with IEND,
    so a cut file fails as a real decoder would. Counts its calls.
*/
struct FakeDecoder
{
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>> (0);

    ImageDecoder decoder() const
    {
        return [count = calls] (const juce::MemoryBlock& bytes, const ImageHeader& header) -> DecodedImage::Ptr {
            ++*count;
            static constexpr char trailer[] = "IEND\xae\x42\x60\x82";

            if (bytes.getSize() < 8
                || std::memcmp (static_cast<const char*> (bytes.getData()) + bytes.getSize() - 8, trailer, 8) != 0)
                return {};

            return std::make_shared<FakePicture> ((int) header.width, (int) header.height);
        };
    }
};

/** Pumps the message loop until `condition` holds; false after `timeoutMs` without it. */
inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 30000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

/** Counts the change messages a broadcaster delivers. */
class ChangeCounter final : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace velm::test

/*
 * Hands a file to libpng, libjpeg or giflib by the header's format and writes into a buffer the
 * caller has sized from that header. Each path compares the library's own size with the header's
 * before writing rows, which keeps the writes inside the buffer. All end in one layout: PNG rows
 * are premultiplied afterwards, GIF rows are written that way and JPEG rows are opaque.
 */
#include "artwork/ImagePixels.h"

#include "artwork/ImageGif.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h, which it extends.
#include <jerror.h>

namespace velm
{
namespace
{
bool decodePng (const void* data, size_t size, const ImageHeader& header, juce::uint8* destination, size_t lineStride)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;

    if (png_image_begin_read_from_memory (&image, data, size) == 0)
        return false;

    if ((juce::int64) image.width != header.width || (juce::int64) image.height != header.height)
    {
        // libpng holds memory for image after a successful begin. png_image_finish_read releases
        // it by itself, so this early return has to do so.
        png_image_free (&image);
        return false;
    }

    // Set after the begin call, which fills in the file's own format.
    image.format = PNG_FORMAT_BGRA;

    if (png_image_finish_read (&image, nullptr, destination, (png_int_32) lineStride, nullptr) == 0)
        return false;

    // libpng's 8-bit output keeps colour and alpha apart; JUCE's images premultiply.
    for (juce::int64 y = 0; y < header.height; ++y)
    {
        auto* pixel = destination + lineStride * (size_t) y;

        for (juce::int64 x = 0; x < header.width; ++x, pixel += 4)
        {
            const unsigned alpha = pixel[3];

            // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
            // 100. Full alpha would change nothing and is skipped.
            if (alpha != 0xff)
                for (int channel = 0; channel < 3; ++channel)
                    pixel[channel] = (juce::uint8) ((pixel[channel] * alpha + 127) / 255);
        }
    }

    return true;
}

struct JpegErrors
{
    // Must stay the first member: libjpeg hands back the manager's address, and jpegFailed casts
    // it to the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf failed;
};

// libjpeg does not expect error_exit to return, and its default ends the process. This jumps back
// into decodeJpeg instead.
[[noreturn]] void jpegFailed (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->failed, 1);
}

// Warnings are dropped, except that the data ran out: libjpeg would fill the rest with grey
// and a cut file would pass for a whole one.
void jpegMessage (j_common_ptr info, int level)
{
    // Warnings arrive with level -1, trace messages with 0 or more.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        jpegFailed (info);
}

void jpegSilent (j_common_ptr) {}

// Only plain data lives in this frame, so leaving it through longjmp skips no destructor.
bool decodeJpeg (const void* data, size_t size, const ImageHeader& header, juce::uint8* destination, size_t lineStride)
{
    jpeg_decompress_struct info {};
    JpegErrors errors {};
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.emit_message = jpegMessage;
    errors.manager.output_message = jpegSilent;

    // Set before the first libjpeg call, since any of them may jump here; info is zeroed above, so
    // destroying it works even when its creation failed.
    if (setjmp (errors.failed) != 0)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, static_cast<const unsigned char*> (data), (unsigned long) size);
    jpeg_read_header (&info, TRUE);
    // Goes between the two calls: jpeg_read_header picks a default colour space, and
    // jpeg_start_decompress acts on the choice. This one fills the alpha byte with 0xff.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress (&info);

    if ((juce::int64) info.output_width != header.width || (juce::int64) info.output_height != header.height)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = destination + lineStride * info.output_scanline;
        jpeg_read_scanlines (&info, &row, 1);
    }

    // Reads on to the end-of-image marker, so a file cut just before it still fails through
    // jpegMessage.
    jpeg_finish_decompress (&info);
    jpeg_destroy_decompress (&info);
    return true;
}

bool decodeGif (const void* data, size_t size, const ImageHeader& header, juce::uint8* destination, size_t lineStride)
{
    auto* bytes = static_cast<const juce::uint8*> (data);
    auto frame = gif::findFirstFrame (bytes, size);

    if (! frame || frame->width != header.width || frame->height != header.height)
        return false;

    return gif::decodeFirstFrame (bytes, size, *frame, destination, lineStride);
}
} // namespace

bool decodeImagePixels (const void* data, size_t size, const ImageHeader& header, juce::uint8* destination,
                        size_t lineStride)
{
    if (data == nullptr || destination == nullptr || header.width < 1 || header.height < 1
        || lineStride < 4 * (size_t) header.width)
        return false;

    switch (header.format)
    {
        case ImageHeader::Format::png:
            return decodePng (data, size, header, destination, lineStride);
        case ImageHeader::Format::jpeg:
            return decodeJpeg (data, size, header, destination, lineStride);
        case ImageHeader::Format::gif:
            return decodeGif (data, size, header, destination, lineStride);
    }

    return false;
}
} // namespace velm

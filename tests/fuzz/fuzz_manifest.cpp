/*
 * Parses arbitrary bytes as a manifest and checks product slugs, lookup by slug, checksum case and
 * the label functions.
 */
#include "FuzzInput.h"

#include "model/Manifest.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace velm;

    auto manifest = parseManifest (fuzz::jsonFromBytes (data, size));

    for (auto& product : manifest.products)
    {
        fuzz::require (product.slug.isNotEmpty());
        fuzz::require (manifest.find (product.slug) != nullptr);
        // Only the slug is compared, not the address, so two products with the same slug pass.
        fuzz::require (manifest.find (product.slug)->slug == product.slug);

        if (product.build)
            fuzz::require (product.build->sha256 == product.build->sha256.toLowerCase());

        // The labels are dropped: both calls only have to cope with whatever values the parser let
        // through.
        launchLabel (product);
        priceLabel (product);
    }

    return 0;
}

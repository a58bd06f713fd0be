/*
 * Loads pictures into memory and registers one GET route for each, so requests are answered
 * without touching the disk. A file changed or added later is not seen, and one that can't be read
 * is skipped and gets no route.
 */
#include "tools/store/ArtworkRoutes.h"

#include "tools/store/DemoData.h"

namespace velm::store
{
juce::File demoArtworkFolder()
{
    return juce::File (VELM_STORE_ARTWORK);
}

void addArtworkRoutes (Store& store, const juce::File& folder)
{
    for (auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.png;*.jpg;*.jpeg"))
    {
        juce::MemoryBlock bytes;

        if (! file.loadFileAsData (bytes))
            continue;

        auto type = file.hasFileExtension ("png") ? "image/png" : "image/jpeg";
        std::string body (static_cast<const char*> (bytes.getData()), bytes.getSize());

        store.route (
            "GET", artworkPath + file.getFileName().toStdString(),
            [body, type] (const httplib::Request&, httplib::Response& response) { response.set_content (body, type); });
    }
}

void addExtraArtworkRoutes (Store& store, int count, const juce::File& folder)
{
    auto pictures = folder.findChildFiles (juce::File::findFiles, false, "velm-*.png");
    // Sorted because the directory search promises no order, and the order decides which picture
    // an extra product gets.
    pictures.sort();

    // Also keeps the remainder below from dividing by zero.
    if (pictures.isEmpty())
        return;

    for (int i = 1; i <= count; ++i)
    {
        juce::MemoryBlock bytes;

        // Products count from 1, pictures from 0. With three pictures, products 1, 2 and 3 take 0,
        // 1 and 2, and product 4 starts again at 0.
        if (! pictures[(i - 1) % pictures.size()].loadFileAsData (bytes))
            continue;

        std::string body (static_cast<const char*> (bytes.getData()), bytes.getSize());
        store.route ("GET", artworkPath + (demo::extraProductSlug (i) + ".png").toStdString(),
                     [body] (const httplib::Request&, httplib::Response& response) {
                         response.set_content (body, "image/png");
                     });
    }
}
} // namespace velm::store

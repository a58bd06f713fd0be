#include "tools/store/ArtworkRoutes.h"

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
} // namespace velm::store

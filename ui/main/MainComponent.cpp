#include "ui/main/MainComponent.h"

#include "site/DeepLink.h"

namespace velm::ui
{
namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream bytes;

    if (! juce::PNGImageFormat().writeImageToStream (image, bytes))
        return false;

    auto temporary = file.getSiblingFile (file.getFileName() + ".tmp");

    if (! temporary.replaceWithData (bytes.getData(), bytes.getDataSize()))
    {
        temporary.deleteFile();
        return false;
    }

    if (! temporary.moveFileTo (file))
    {
        temporary.deleteFile();
        return false;
    }

    return true;
}
} // namespace

MainComponent::MainComponent (AppState& appState) : state (appState)
{
    setSize (1240, 820);
}

MainComponent::~MainComponent() = default;

MainComponent::Page MainComponent::pageForName (const juce::String& name)
{
    if (name == "downloads")
        return Page::Downloads;

    if (name == "settings")
        return Page::Settings;

    if (name == "beta")
        return Page::Beta;

    if (name == "admin")
        return Page::Admin;

    return Page::Library;
}

void MainComponent::showPage (Page newPage)
{
    page = newPage;
    repaint();
}

void MainComponent::openDeepLink (const juce::String& link)
{
    if (! DeepLink::isDeepLink (DeepLink::unquote (link)))
        return;

    auto parsed = DeepLink::parse (link);

    if (parsed.route == "downloads")
    {
        showPage (Page::Downloads);
        return;
    }

    showPage (Page::Library);

    if (parsed.route == "install" && DeepLink::isValidSlug (parsed.argument))
        pendingProduct = parsed.argument;
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void MainComponent::resized() {}

void MainComponent::saveSnapshots (const juce::File& folder)
{
    if (! folder.createDirectory())
        return;

    auto picture = createComponentSnapshot (getLocalBounds(), true, 2.0f);
    writePng (picture, folder.getChildFile ("window.png"));
}
} // namespace velm::ui

#include "support/TempHome.h"
#include "ui/main/MainComponent.h"

#include <gtest/gtest.h>

namespace velm::ui
{
TEST (MainComponent, DeepLinksChooseThePage)
{
    AppState state;
    MainComponent main (state);

    main.openDeepLink ("orvo-velm://downloads?from=mail#top");
    EXPECT_EQ (main.currentPage(), MainComponent::Page::Downloads);

    main.openDeepLink ("ORVO-VELM://Install/Velm-Verb/");
    EXPECT_EQ (main.currentPage(), MainComponent::Page::Library);
    EXPECT_EQ (main.pendingProductSlug(), "velm-verb");

    main.openDeepLink ("orvo-velm://install/velm_verb");
    EXPECT_EQ (main.currentPage(), MainComponent::Page::Library);
    EXPECT_EQ (main.pendingProductSlug(), "velm-verb");

    main.showPage (MainComponent::Page::Settings);
    main.openDeepLink ("https://example.com/");
    EXPECT_EQ (main.currentPage(), MainComponent::Page::Settings);
}

TEST (MainComponent, PageNamesAreCaseSensitive)
{
    EXPECT_EQ (MainComponent::pageForName ("downloads"), MainComponent::Page::Downloads);
    EXPECT_EQ (MainComponent::pageForName ("settings"), MainComponent::Page::Settings);
    EXPECT_EQ (MainComponent::pageForName ("beta"), MainComponent::Page::Beta);
    EXPECT_EQ (MainComponent::pageForName ("admin"), MainComponent::Page::Admin);
    EXPECT_EQ (MainComponent::pageForName ("Downloads"), MainComponent::Page::Library);
}

TEST (MainComponent, SnapshotWritesTheWindowAtScaleTwo)
{
    test::TempHome home;
    AppState state;
    MainComponent main (state);
    auto folder = home.folder().getChildFile ("shots/nested");

    main.saveSnapshots (folder);

    auto picture = juce::ImageFileFormat::loadFrom (folder.getChildFile ("window.png"));
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), 2480);
    EXPECT_EQ (picture.getHeight(), 1640);
    EXPECT_FALSE (folder.getChildFile ("window.png.tmp").exists());
}
} // namespace velm::ui

/*
 * Moves the home and XDG folders of the process into a fresh temporary folder and back. The
 * constructor creates the folder, remembers the five variables and only then overwrites them; the
 * destructor restores them and deletes the folder. The environment is shared by the whole process,
 * so objects whose lifetimes overlap must end in the reverse order of their creation.
 */
#include "TempHome.h"

#include "storage/AppPaths.h"

#include <cstdlib>
#include <stdlib.h>

namespace velm::test
{
namespace
{
const char* const variables[] = { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" };

// mkdtemp, because test processes run in parallel and a random name can repeat between them.
juce::File makeFreshFolder()
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("velm-home-XXXXXX")
                       .getFullPathName()
                       .toStdString();

    // mkdtemp replaces the six X in place, so afterwards `pattern` holds the name of the folder it
    // created.
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();

    return juce::File (pattern);
}
} // namespace

TempHome::TempHome() : root (makeFreshFolder())
{
    // Only the runtime folder is created here; the data, config and cache folders are merely named
    // below.
    root.getChildFile ("run").createDirectory();

    for (auto* name : variables)
    {
        auto* value = std::getenv (name);
        // Remembered apart from the value, because an unset variable must be unset again, not left
        // empty.
        wasSet[name] = value != nullptr;
        previous[name] = value != nullptr ? value : "";
    }

    setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", root.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", root.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CACHE_HOME", root.getChildFile (".cache").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_RUNTIME_DIR", root.getChildFile ("run").getFullPathName().toRawUTF8(), 1);
}

TempHome::~TempHome()
{
    for (auto* name : variables)
    {
        if (wasSet[name])
            setenv (name, previous[name].c_str(), 1);
        else
            unsetenv (name);
    }

    // Makes everything writable first: what a test left in a read-only folder could not be deleted
    // otherwise.
    root.setReadOnly (false, true);
    root.deleteRecursively();
}

juce::File TempHome::dataFolder() const
{
    return AppPaths::appDataFolder();
}
} // namespace velm::test

/*
 * Works out where the program keeps its data, secrets and runtime files, from the environment
 * first and fixed fallbacks after. The secrets and runtime folders pass through
 * createPrivateFolder, which creates or tightens them before they are handed out; the other paths
 * are returned without being created. An empty juce::File means no private folder could be had.
 */
#include "platform/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velm::platform
{
namespace
{
juce::String environmentValue (const char* name)
{
    if (const char* value = std::getenv (name))
        return juce::String::fromUTF8 (value);

    return {};
}
} // namespace

juce::File userHome()
{
    auto home = environmentValue ("HOME");

    if (home.startsWithChar ('/'))
        return juce::File (home);

    if (auto* entry = getpwuid (getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return juce::File (juce::String::fromUTF8 (entry->pw_dir));

    return juce::File ("/tmp");
}

juce::File userDataHome()
{
    auto dataHome = environmentValue ("XDG_DATA_HOME");

    if (dataHome.startsWithChar ('/'))
        return juce::File (dataHome);

    return userHome().getChildFile (".local").getChildFile ("share");
}

juce::File appDataFolder()
{
    return userDataHome().getChildFile ("Orvonic").getChildFile ("Orvo Velm");
}

juce::Array<juce::File> uninstallEntryFolders()
{
    return { juce::File ("/var/lib/orvonic/uninstall"), userDataHome().getChildFile ("Orvonic").getChildFile ("uninstall") };
}

bool createPrivateFolder (const juce::File& folder, int mode)
{
    if (folder.getFullPathName().isEmpty())
        return false;

    if (! folder.isDirectory())
    {
        auto parent = folder.getParentDirectory();

        // Missing parents are made first, each with 0700; the root, its own parent, stops the
        // recursion.
        if (parent != folder && ! parent.isDirectory() && ! createPrivateFolder (parent, 0700))
            return false;

        // EEXIST is no failure here, since another process may have created the folder meanwhile;
        // the checks below decide.
        if (mkdir (folder.getFullPathName().toRawUTF8(), (mode_t) mode) != 0 && errno != EEXIST)
            return false;
    }

    struct stat info {};

    // lstat does not follow a link in the last part of the path, so a symbolic link to a folder is
    // refused although isDirectory accepted it.
    if (lstat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;

    if (info.st_uid != getuid())
        return false;

    // Takes away what goes beyond the mode, never gives anything: a folder the user made
    // read-only stays so.
    if ((info.st_mode & 07777 & ~(mode_t) mode) != 0)
        return chmod (folder.getFullPathName().toRawUTF8(), info.st_mode & 07777 & (mode_t) mode) == 0;

    return true;
}

juce::File secretsFolder()
{
    auto folder = appDataFolder().getChildFile ("secrets");
    return createPrivateFolder (folder) ? folder : juce::File();
}

juce::File runtimeFolder()
{
    auto runtime = environmentValue ("XDG_RUNTIME_DIR");

    if (runtime.startsWithChar ('/') && juce::File (runtime).isDirectory())
    {
        auto folder = juce::File (runtime).getChildFile ("orvo-velm");

        if (createPrivateFolder (folder))
            return folder;
    }

    // Also reached when the runtime directory exists but its subfolder could not be made private.
    auto folder = appDataFolder().getChildFile ("run");
    return createPrivateFolder (folder) ? folder : juce::File();
}
} // namespace velm::platform

/*
 * Answers permission questions about files and folders from their mode bits and owner, and adds
 * the user's execute bit. Each function looks at the file system afresh, so an answer holds only
 * for that moment.
 */
#include "platform/FileModes.h"

#include <sys/stat.h>
#include <unistd.h>

namespace velm::platform
{
bool makeExecutableByUser (const juce::File& file)
{
    struct stat info {};
    auto path = file.getFullPathName().toRawUTF8();

    if (::stat (path, &info) != 0 || ! S_ISREG (info.st_mode))
        return false;

    // The mask drops the file-type bits that st_mode also carries; 0644 becomes 0744.
    return ::chmod (path, (info.st_mode & 07777) | S_IXUSR) == 0;
}

bool isExecutableFile (const juce::File& file)
{
    struct stat info {};

    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    return S_ISREG (info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

bool canCreateFilesIn (const juce::File& folder)
{
    auto existing = folder;

    // The root is its own parent, which ends the climb.
    while (! existing.exists() && existing.getParentDirectory() != existing)
        existing = existing.getParentDirectory();

    return existing.isDirectory() && ::access (existing.getFullPathName().toRawUTF8(), W_OK | X_OK) == 0;
}

bool isChangeableByOthers (const juce::File& folder)
{
    struct stat info {};

    if (folder.getFullPathName().isEmpty() || ::stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    // An owner can change the folder's mode at will, so a foreign owner counts whatever the bits
    // say.
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return true;

    if ((info.st_mode & S_ISVTX) != 0)
        return false;

    return (info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && info.st_gid != ::getegid());
}
} // namespace velm::platform

#include "platform/FileModes.h"

#include <sys/stat.h>

namespace velm::platform
{
bool makeExecutableByUser (const juce::File& file)
{
    struct stat info {};
    auto path = file.getFullPathName().toRawUTF8();

    if (::stat (path, &info) != 0 || ! S_ISREG (info.st_mode))
        return false;

    return ::chmod (path, (info.st_mode & 07777) | S_IXUSR) == 0;
}

bool isExecutableFile (const juce::File& file)
{
    struct stat info {};

    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    return S_ISREG (info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}
} // namespace velm::platform

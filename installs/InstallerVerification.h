#pragma once

#include "installs/DownloadQueue.h"

namespace velm
{
/** What the platform's signature check says about a "pkg" installer. */
struct SignatureCheck
{
    bool verified = false;
    bool isSigned = false;
    juce::String message;
};

/** This edition does not check installer signatures: nothing is verified, nothing is signed. */
SignatureCheck checkInstallerSignature (const juce::File& installer);

/** The second step of a job: the file on disk must have the catalogue's exact size and
    SHA-256 (read once); "pkg" installers also pass the signature rule. The bytes are copied
    as they are hashed to verifiedCopyOf, which is what the installer step starts. A
    mismatching or refused file is deleted. True lets the installer run.
*/
bool verifyInstaller (DownloadQueue& queue, int id);

/** Where the verified copy of the build's installer lies: a folder that only this user can
    change, whatever folder the download went to.
*/
juce::File verifiedCopyOf (const PlatformBuild& build);

/** The status text of a job whose unsigned installer waits for the user's confirmation. */
juce::String unsignedInstallerText();
} // namespace velm

#pragma once

#include <juce_core/juce_core.h>

namespace velm::platform
{
/** "file://" followed by the absolute path's UTF-8 bytes, every byte other than A-Z, a-z,
    0-9, "-", ".", "_", "~" and "/" written as %XX (upper-case hex). So the URI holds no
    space, quote, comma or other character that a program reading it could split on.
*/
juce::String fileUri (const juce::String& absolutePath);

/** How a reveal ended. */
enum class RevealResult
{
    /** The desktop's file manager answered and shows the item selected in its folder. */
    ShownByFileManager,
    /** No file manager answered; xdg-open was handed the item's parent folder. */
    ParentFolderOpened,
    /** Neither could be started, or both failed. */
    NotShown
};

/** How long a reveal waits for the programs it starts; the defaults are the shipped values. */
struct RevealWaits
{
    /** For the file manager's answer on the session bus, starting it included. */
    int fileManagerReplyMs = 25000;
    /** For xdg-open to hand the folder over. */
    int openerMs = 10000;
};

/** Shows the file or folder at `absolutePath` selected in its folder: asks the file manager
    with org.freedesktop.FileManager1.ShowItems on the session bus (through `gdbus`), and
    when none answers opens the parent folder with `xdg-open`. Both programs are started
    from argument vectors, never through a shell. Blocks until they have ended or their
    waits have passed, so call it off the message thread.
*/
RevealResult showInFileManager (const juce::String& absolutePath, RevealWaits waits = {});

/** showInFileManager on a thread of its own; returns at once and reports nothing. */
void showInFileManagerInBackground (const juce::String& absolutePath);
} // namespace velm::platform

#pragma once

#include "storage/AppPaths.h"

#include <juce_core/juce_core.h>

namespace velm
{
/** The text a user pastes into a mail to support: the program and its version, the system,
    whether an account is signed in, and the tail of the current run's log. It holds nothing
    that the log does not, and the log never holds a token, a code or a cookie.
*/
struct Diagnostics
{
    /** Where the text is read from; tests point both elsewhere. */
    struct Sources
    {
        juce::File logsFolder = AppPaths::logsFolder();
        juce::File osRelease {"/etc/os-release"};
    };

    /** The most log lines the text carries. */
    static constexpr int logLines = 200;

    /** Lines separated by line feeds: "Orvo Velm 0.2.5", the system + " 64-bit",
        "Signed in: yes" or "no", an empty line, then, when the folder holds a "velm*.log",
        the newest one's file name + ":" and its last `logLines` lines.
    */
    static juce::String text (bool signedIn, const Sources& sources);

    /** text() from the program's own log folder and "/etc/os-release". */
    static juce::String text (bool signedIn);

    /** PRETTY_NAME of an os-release file, unquoted; "Linux" when the file or the value is
        missing or empty.
    */
    static juce::String systemName (const juce::File& osRelease);

    /** The newest "velm*.log" directly in the folder by modification time; none when there
        is no such file.
    */
    static juce::File newestLog (const juce::File& folder);

    /** The last `count` lines of a text file without their line endings, read from its end
        so that a long log costs no more than its tail.
    */
    static juce::StringArray lastLines (const juce::File& file, int count);

    /** The body of the notice shown once the text is on the clipboard. */
    static juce::String copiedNotice();
};
} // namespace velm

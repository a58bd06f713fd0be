#pragma once

#include <juce_core/juce_core.h>

namespace velm
{
/** The version a plug-in file carries: the first three dot-separated numbers of "version" in
    its ELF package-metadata note (owner "FDO", type 0xcafe1a7e, a JSON object). A bundle
    folder is read through its inner Contents/x86_64-linux/<name without extension>.so.
    "" when the file is missing, not ELF, has no such note, or the note is not valid.
*/
juce::String pluginFileVersion (const juce::String& path);

/** The "version" member of the package-metadata note of an ELF file, as written; "" when none. */
juce::String elfPackageVersion (const juce::File& file);
} // namespace velm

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

/** The first three numbers of "version" in the package-metadata note of an ELF image; ""
    when it is not ELF, has no such note, or the note is not a JSON object with a text
    "version". Reads only where the image's headers point, each read within its length.
*/
juce::String elfPluginVersion (juce::InputStream& elf);
} // namespace velm

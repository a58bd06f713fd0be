/*
 * Composes a shell script that carries its plug-in library inside itself as Base64, so one file is
 * the whole installer. demoInstallerScript() builds the text and writeDemoInstaller() puts it on
 * disk, ready to run.
 */
#include "tools/store/DemoInstallers.h"

#include "tools/store/ElfFile.h"

namespace velm::store
{
namespace
{
// A path of the catalogue ("~/..." or absolute) as the shell spells it.
juce::String shellPath (const juce::String& path)
{
    // A quoted "~" would not expand, so $HOME replaces it: ~/.vst3/Velm Verb.vst3 becomes
    // "$HOME"'/.vst3/Velm Verb.vst3'.
    if (path.startsWith ("~/"))
        return "\"$HOME\"" + path.substring (1).quoted ('\'');

    return path.quoted ('\'');
}

juce::String base64Lines (const juce::MemoryBlock& bytes)
{
    // Standard Base64, as base64(1) reads it (MemoryBlock::toBase64Encoding is JUCE's own form).
    juce::MemoryOutputStream standard;
    juce::Base64::convertToBase64 (standard, bytes.getData(), bytes.getSize());
    auto text = standard.toString();
    juce::String lines;

    // The last line may be shorter but still ends in a newline, which puts the closing PLUGIN mark
    // on its own line.
    for (int i = 0; i < text.length(); i += 76)
        lines << text.substring (i, i + 76) << "\n";

    return lines;
}
} // namespace

juce::String demoInstallerScript (const DemoInstall& install)
{
    auto soName = install.name + ".so";
    auto elf = elfWithPackageMetadata ("{\"version\":\"" + install.version + ".0\"}");

    juce::String script;
    // "set -eu" stops at the first failed command. The uninstaller gets the paths already
    // resolved, so it does not need these variables later.
    script << "#!/bin/sh\n"
           << "# Orvo Velm demo installer: " << install.name << " " << install.version << "\n"
           << "set -eu\n"
           << "bundle=" << shellPath (install.bundlePath) << "\n"
           << "uninstaller=" << shellPath (install.uninstaller) << "\n"
           << "entries=\"${XDG_DATA_HOME:-$HOME/.local/share}/Orvonic/uninstall\"\n"
           << "entry=\"$entries/" << install.pkgId << "_is1.json\"\n"
           << "mkdir -p \"$bundle/Contents/x86_64-linux\" \"$entries\" \"$(dirname \"$uninstaller\")\"\n"
           << "base64 -d > \"$bundle/Contents/x86_64-linux/" << soName << "\" <<'PLUGIN'\n"
           << base64Lines (elf)
           << "PLUGIN\n"
           << "printf '{\"DisplayVersion\":\"%s\"}\\n' '" << install.version << "' > \"$entry\"\n"
           << "printf '#!/bin/sh\\nrm -rf \"%s\"\\nrm -f \"%s\" \"%s\"\\n' \"$bundle\" \"$entry\" \"$uninstaller\" > \"$uninstaller\"\n"
           << "chmod 755 \"$uninstaller\"\n";
    return script;
}

bool writeDemoInstaller (const juce::File& file, const DemoInstall& install)
{
    file.getParentDirectory().createDirectory();
    // No byte order mark and plain "\n" endings, since "#!" must be the file's first bytes. The
    // execute bit is set only after a successful write.
    return file.replaceWithText (demoInstallerScript (install), false, false, "\n")
           && file.setExecutePermission (true);
}
} // namespace velm::store

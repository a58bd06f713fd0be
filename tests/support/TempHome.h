#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>

namespace velm::test
{
/** Points $HOME and the XDG folders at a fresh temporary folder for the lifetime of the
    object, and puts the previous values back afterwards.
*/
class TempHome final
{
public:
    TempHome();
    ~TempHome();

    const juce::File& folder() const { return root; }

    /** The program's data folder inside this home. */
    juce::File dataFolder() const;

private:
    juce::File root;
    std::map<std::string, std::string> previous;
    std::map<std::string, bool> wasSet;

    JUCE_DECLARE_NON_COPYABLE (TempHome)
};
} // namespace velm::test

/*
 * Words the quit question for a job count; only exactly 1 takes the singular form.
 */
#include "app/QuitPrompt.h"

namespace velm
{
juce::String QuitPrompt::message (int activeJobs)
{
    return juce::String (activeJobs)
           + (activeJobs == 1 ? " download or install is" : " downloads or installs are")
           + " still running. Quitting now stops it, and you can start it again from the Library.";
}
} // namespace velm

#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace velm::test
{
/** Programs put first on PATH for the lifetime of the object, each a script that appends
    its argument count and arguments, every one ended by a NUL byte, to a record of its
    own, and then exits with a chosen code.
*/
class StandInPrograms final
{
public:
    explicit StandInPrograms (const juce::File& folder)
        : bin (folder.getChildFile ("stand-in-bin")), records (folder.getChildFile ("stand-in-records")),
          previousPath (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "")
    {
        bin.createDirectory();
        records.createDirectory();
        setenv ("PATH", (bin.getFullPathName() + ":" + juce::String (previousPath)).toRawUTF8(), 1);
    }

    ~StandInPrograms() { setenv ("PATH", previousPath.c_str(), 1); }

    void add (const juce::String& name, int exitCode)
    {
        auto script = bin.getChildFile (name);
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" >> '" + recordOf (name).getFullPathName()
                                    + "'\nexit " + juce::String (exitCode) + "\n",
                                false, false, "\n");
        script.setExecutePermission (true);
    }

    /** Every run of the program so far, each as its argument list, in order. */
    std::vector<juce::StringArray> runsOf (const juce::String& name) const
    {
        juce::MemoryBlock bytes;
        recordOf (name).loadFileAsData (bytes);

        juce::StringArray fields;
        auto* text = static_cast<const char*> (bytes.getData());

        for (size_t start = 0, i = 0; i < bytes.getSize(); ++i)
        {
            if (text[i] == 0)
            {
                fields.add (juce::String::fromUTF8 (text + start, (int) (i - start)));
                start = i + 1;
            }
        }

        std::vector<juce::StringArray> runs;

        for (int i = 0; i < fields.size();)
        {
            auto count = fields[i++].getIntValue();
            juce::StringArray arguments;

            for (int k = 0; k < count && i < fields.size(); ++k)
                arguments.add (fields[i++]);

            runs.push_back (arguments);
        }

        return runs;
    }

    /** True once the program has run at least once. */
    bool hasRun (const juce::String& name) const { return recordOf (name).existsAsFile(); }

    /** For work that starts a program on a thread of its own and reports nothing back:
        true once the program has run `count` times, false when that takes over 10 s.
    */
    bool waitForRuns (const juce::String& name, size_t count) const
    {
        auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (runsOf (name).size() < count && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);

        return runsOf (name).size() >= count;
    }

private:
    juce::File recordOf (const juce::String& name) const { return records.getChildFile (name); }

    juce::File bin, records;
    std::string previousPath;

    JUCE_DECLARE_NON_COPYABLE (StandInPrograms)
};
} // namespace velm::test

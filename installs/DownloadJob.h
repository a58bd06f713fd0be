#pragma once

#include "model/Manifest.h"

#include <juce_core/juce_core.h>

namespace velm
{
/** One download-and-install job of the queue. Readers get copies; only the queue changes
    the stored ones.
*/
struct DownloadJob
{
    enum class State
    {
        Waiting,
        Downloading,
        Paused,
        Checking,
        AwaitingConfirmation,
        Installing,
        Finished,
        Failed,
        Cancelled
    };

    int id = 0;
    juce::String slug;
    juce::String name;
    juce::String imageUrl;
    PlatformBuild build;
    bool publicFree = false;
    State state = State::Waiting;
    juce::int64 downloadedBytes = 0;
    juce::int64 totalBytes = 0;
    double bytesPerSecond = 0.0;
    juce::String statusText { "Waiting" };
    juce::String filePath;
    bool installed = false;

    /** Finished, Failed or Cancelled. */
    static bool isTerminal (State state) { return state == State::Finished || state == State::Failed || state == State::Cancelled; }

    /** Waiting, Downloading, Checking, AwaitingConfirmation or Installing. */
    static bool isActive (State state) { return ! isTerminal (state) && state != State::Paused; }
};
} // namespace velm

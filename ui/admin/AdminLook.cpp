/*
 * Turns Unix seconds into upper-case texts in local time, with zero and negative values giving an
 * empty text instead of a date around 1970.
 */
#include "ui/admin/AdminLook.h"

namespace velm::ui::adminLook
{
juce::String dateText (juce::int64 secondsSince1970)
{
    if (secondsSince1970 <= 0)
        return {};

    // juce::Time counts milliseconds.
    return juce::Time (secondsSince1970 * 1000).formatted ("%b %d %Y").toUpperCase();
}

juce::String timeText (juce::int64 secondsSince1970)
{
    if (secondsSince1970 <= 0)
        return {};

    return juce::Time (secondsSince1970 * 1000).formatted (juce::CharPointer_UTF8 ("%b %d \xc2\xb7 %H:%M")).toUpperCase();
}
} // namespace velm::ui::adminLook

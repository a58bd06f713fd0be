#pragma once

namespace velm
{
/** What the last finished refresh learned about the site. */
enum class Connectivity
{
    Unknown,      ///< no refresh has finished yet
    Online,
    Offline,      ///< the ping got no answer
    Unavailable,  ///< the site answered 503, or its catalogue was refused
    OutOfDate     ///< this client is older than the site's minimum
};
} // namespace velm

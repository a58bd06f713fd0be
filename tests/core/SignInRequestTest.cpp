/*
 * Checks both ends of a browser sign-in against known values. The outgoing side covers the code
 * challenge made from a verifier, the URL-safe base64 both are written in, and the page address
 * that carries the challenge and state. The returning side feeds raw HTTP request text to
 * judgeCallbackRequest together with the expected state "S", so it needs neither a socket nor a
 * browser.
 */
#include "net/SignInRequest.h"
#include "core/StoreFixture.h"
#include "net/CallbackRequest.h"

namespace velm::test
{
TEST (SignInRequest, ChallengeIsTheS256OfTheVerifier)
{
    // RFC 7636, appendix B.
    EXPECT_EQ (codeChallengeFor ("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
               "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST (SignInRequest, Base64UrlHasNoPaddingAndNoPlusOrSlash)
{
    // These 24 bits split into the six-bit values 62, 63, 62, 63, the two places where the URL
    // alphabet differs from plain base64: '-' stands for '+' and '_' for '/'.
    const unsigned char bytes[] = { 0xfb, 0xff, 0xbf };
    EXPECT_EQ (base64Url (bytes, 3), "-_-_");
    // Sixteen bits give 62, 63 and four bits filled up with zeros to 60, which is '8'; plain
    // base64 would add one '=' here.
    EXPECT_EQ (base64Url (bytes, 2), "-_8");
    // Eight bits give 62 and then 11 filled up to 110000, which is 48 or 'w'; plain base64 would
    // add two '='.
    EXPECT_EQ (base64Url (bytes, 1), "-w");

    auto verifier = randomBase64Url (48);
    // Base64 turns three bytes into four characters, so 48 bytes give 64 and 24 give 32, with no
    // partial group at the end.
    EXPECT_EQ (verifier.length(), 64);
    EXPECT_EQ (randomBase64Url (24).length(), 32);
    EXPECT_NE (verifier, randomBase64Url (48));
    EXPECT_TRUE (verifier.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"));
}

TEST (SignInRequest, SignInPageCarriesItsParametersInOrder)
{
    ScopedSite site ({ "https://orvonic.example", {}, {}, {} });
    SignInRequest request { loopbackRedirectUri (5555), "C-h_a", "S-t_a", "my box" };

    EXPECT_EQ (signInPageUrl (request).toString (true),
               "https://orvonic.example/orvo-velm/authorize/?response_type=code&client_id=orvo-velm"
               "&redirect_uri=http%3A%2F%2F127.0.0.1%3A5555%2Fcallback&code_challenge=C-h_a"
               "&code_challenge_method=S256&state=S-t_a&device_name=my%20box&platform=linux&velm_version=0.2.5");

    // An empty device name must not drop the parameter or leave it blank: "PC" takes its place.
    request.deviceName = {};
    EXPECT_TRUE (signInPageUrl (request).toString (true).contains ("&device_name=PC&"));
}

TEST (CallbackRequest, OnlyAGetOfTheCallbackWithTheRightStateCounts)
{
    struct Case
    {
        // A std::string and not a C string, because a request off the wire can hold NUL bytes.
        std::string request;
        CallbackAnswer answer;
        // Empty for each answer other than signedIn.
        juce::String code;
    };

    // The first byte is NUL, so building a string from the bare pointer would give an empty
    // request. The row below passes the length instead, less the terminator that the literal adds.
    const char binary[] = "\0\xff\xfe GET /callback?state=S&code=c";

    // The accepted rows show that parameter order is free, that the code is decoded ("a%2Fb%2Bc+d"
    // becomes "a/b+c d"), that '#' ends the query and that " HTTP/1.1" may be absent.
    const Case cases[] = {
        { "GET /callback?state=S&code=abc HTTP/1.1\r\nHost: x\r\n\r\n", CallbackAnswer::signedIn, "abc" },
        { "GET /callback?code=a%2Fb%2Bc+d&state=S HTTP/1.1\r\n\r\n", CallbackAnswer::signedIn, "a/b+c d" },
        { "GET /callback?state=S&code=c#part HTTP/1.1\r\n\r\n", CallbackAnswer::signedIn, "c" },
        { "GET /callback?state=S&state=X&code=c HTTP/1.1\r\n\r\n", CallbackAnswer::signedIn, "c" },
        { "GET /callback?state=S&code=c", CallbackAnswer::signedIn, "c" },

        // The first "state" counts, names are compared exactly, and the value must be the same.
        { "GET /callback?state=X&state=S&code=c HTTP/1.1\r\n\r\n", CallbackAnswer::notFound, {} },
        { "GET /callback?State=S&code=c HTTP/1.1\r\n\r\n", CallbackAnswer::notFound, {} },
        { "GET /callback?state=S%00&code=c HTTP/1.1\r\n\r\n", CallbackAnswer::notFound, {} },
        { "GET /callback?state=&code=c HTTP/1.1\r\n\r\n", CallbackAnswer::notFound, {} },
        { "GET /callback?code=c&error=access_denied HTTP/1.1\r\n\r\n", CallbackAnswer::notFound, {} },

        // Only "GET " of exactly "/callback".
        { "POST /callback?state=S&code=c HTTP/1.1\r\n\r\n", CallbackAnswer::notFound, {} },
        { "get /callback?state=S&code=c HTTP/1.1\r\n\r\n", CallbackAnswer::notFound, {} },
        { "GET  /callback?state=S&code=c HTTP/1.1\r\n\r\n", CallbackAnswer::notFound, {} },
        { "GET /callback/?state=S&code=c HTTP/1.1\r\n\r\n", CallbackAnswer::notFound, {} },
        { "GET /Callback?state=S&code=c HTTP/1.1\r\n\r\n", CallbackAnswer::notFound, {} },
        { "GET http://127.0.0.1:5555/callback?state=S&code=c HTTP/1.1\r\n\r\n", CallbackAnswer::notFound, {} },
        { "GET /favicon.ico HTTP/1.1\r\n\r\n", CallbackAnswer::notFound, {} },
        { "HEAD\r\nGET /callback?state=S&code=c HTTP/1.1\r\n\r\n", CallbackAnswer::notFound, {} },
        { std::string (binary, sizeof (binary) - 1), CallbackAnswer::notFound, {} },
        { "", CallbackAnswer::notFound, {} },

        // The right state: an error declines whatever else comes; otherwise a code is needed.
        { "GET /callback?state=S&error=access_denied&code=c HTTP/1.1\r\n\r\n", CallbackAnswer::declined, {} },
        { "GET /callback?error=x&state=S HTTP/1.1\r\n\r\n", CallbackAnswer::declined, {} },
        { "GET /callback?state=S&error=&code=c HTTP/1.1\r\n\r\n", CallbackAnswer::signedIn, "c" },
        { "GET /callback?state=S HTTP/1.1\r\n\r\n", CallbackAnswer::wentWrong, {} },
        { "GET /callback?state=S&code= HTTP/1.1\r\n\r\n", CallbackAnswer::wentWrong, {} },
        { "GET /callback?state=S&code HTTP/1.1\r\n\r\n", CallbackAnswer::wentWrong, {} },
        { "GET /callback?state=S&code=%FF%FE HTTP/1.1\r\n\r\n", CallbackAnswer::wentWrong, {} },
        { "GET /callback?state=S&code=%00x HTTP/1.1\r\n\r\n", CallbackAnswer::wentWrong, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.request);
        auto verdict = judgeCallbackRequest (c.request, "S");
        EXPECT_EQ (verdict.answer, c.answer);
        // Compared for refused requests too, so a code handed out along with declined or notFound
        // fails the row.
        EXPECT_EQ (verdict.code, c.code);
    }
}
} // namespace velm::test

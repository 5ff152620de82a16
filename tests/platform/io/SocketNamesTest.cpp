/*
 * Checks two socket helpers. socketError turns an errno value into a CWinSocket error with the
 * Windows Sockets number and text, and resolveIPv4 looks up a host name and returns 0 or an EAI_
 * status, not an errno.
 */
#include "platform/io/NameResolver.h"
#include "platform/io/SocketErrors.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>

namespace {

TEST(SocketErrors, CarryTheWindowsSocketsNumbersAndTexts) {
    struct Case {
        int errnoValue;
        int code;
        const char* text;
    };
    // EPIPE and ECONNRESET share 10054. ENOENT, which has no entry, keeps its own errno value and
    // gets an empty text.
    const Case cases[] = {
        {ECONNREFUSED, 10061, " Connection refused "},
        {ETIMEDOUT, 10060, " Connection timed out "},
        {ECONNRESET, 10054, " Connection reset by peer "},
        {EPIPE, 10054, " Connection reset by peer "},
        {EADDRINUSE, 10048, " Address already in use "},
        {EHOSTUNREACH, 10065, " No route to host "},
        {ENOTEMPTY, 10066, " Directory not empty "},
        {ENOENT, ENOENT, ""},  // no number of its own
    };
    for (const Case& c : cases) {
        const QuandleError error = io::socketError(c.errnoValue);
        EXPECT_EQ(error, QuandleError("CWinSocket", c.code, "")) << c.errnoValue;
        EXPECT_EQ(error.text(), c.text) << c.errnoValue;
    }
}

TEST(NameResolver, FindsTheFirstIPv4AddressOrSaysWhyNot) {
    in_addr address{};
    ASSERT_EQ(io::resolveIPv4("localhost", {}, address), 0);
    // The resolved address is in network byte order and the constant in host order, hence ntohl.
    EXPECT_EQ(ntohl(address.s_addr), INADDR_LOOPBACK);

    // Without a name server the answer is a temporary failure instead.
    const int status = io::resolveIPv4("no-such-host.invalid", {}, address);
    EXPECT_TRUE(status == EAI_NONAME || status == EAI_AGAIN) << gai_strerror(status);
}

}  // namespace

#include "Framework/MD5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace
{
TEST(MD5, MatchesTheRfc1321TestSuite)
{
    const struct
    {
        const char* text;
        const char* digest;
    } suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : suite)
        EXPECT_EQ(md5(c.text), c.digest) << c.text;
}

TEST(MD5, DigestIsEmptyBeforeFinalizeAndFixedAfter)
{
    MD5 digest;
    digest.update("abc", 3);
    EXPECT_EQ(digest.hexdigest(), "");
    digest.finalize();
    const std::string first = digest.hexdigest();
    digest.update("more", 4);
    digest.finalize();
    EXPECT_EQ(digest.hexdigest(), first);
    std::ostringstream out;
    out << digest;
    EXPECT_EQ(out.str(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5, ChunkedDigestOfAFileMatchesMd5sum)
{
    char pattern[] = "/tmp/morvane-md5-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    std::string data(200003, '\0');
    std::mt19937 random(7);
    for (char& c : data)
        c = static_cast<char>(random());
    {
        std::ofstream out(pattern, std::ios::binary);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    // Chunks of odd sizes cross the 64-byte block boundaries everywhere.
    MD5 digest;
    size_t pos = 0;
    for (unsigned chunk = 1; pos < data.size(); chunk = chunk * 3 % 1000 + 1)
    {
        const unsigned n = static_cast<unsigned>(std::min<size_t>(chunk, data.size() - pos));
        digest.update(reinterpret_cast<const unsigned char*>(data.data() + pos), n);
        pos += n;
    }
    digest.finalize();

    const std::string command = std::string("md5sum ") + pattern;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    std::remove(pattern);
    EXPECT_EQ(digest.hexdigest(), std::string(line, 32));
}
} // namespace

/*
 * Declares a digest that takes its input in pieces, and a one-call form for text.
 */
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

// RFC 1321 message digest, given as 32 lowercase hexadecimal digits.
class MD5
{
public:
    MD5();
    explicit MD5(const std::string& text);

    void init();
    void update(const unsigned char* bytes, unsigned length);
    void update(const char* bytes, unsigned length);
    // Closes the digest; a second call changes nothing, and init() starts a new one.
    MD5& finalize();
    // Empty until finalize() has run.
    std::string hexdigest() const;

private:
    void transform(const uint8_t block[64]);

    bool finalized_ = false;
    uint8_t buffer_[64] = {};
    // Message length in bits, low word first.
    uint32_t count_[2] = {0, 0};
    uint32_t state_[4] = {};
    uint8_t digest_[16] = {};
};

std::ostream& operator<<(std::ostream& out, const MD5& md5);
std::string md5(const std::string& text);

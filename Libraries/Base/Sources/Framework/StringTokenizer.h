#pragma once

#include <wchar.h>

// One piece of a tokenised text; tells whether it reads as a number.
struct Token
{
    explicit Token(wchar_t* text);
    ~Token();
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;

    bool hasText = true;
    bool isFloat = false;
    bool isInt = false;
    float floatValue = 0.0f;
    int intValue = 0;
    wchar_t* text = nullptr;
    Token* next = nullptr;
};

// Splits a wide text at any of a set of separator characters; owns its list of tokens.
class StringTokenizer
{
public:
    StringTokenizer(const wchar_t* text, int separatorCount, const wchar_t* separators);
    ~StringTokenizer();
    StringTokenizer(const StringTokenizer&) = delete;
    StringTokenizer& operator=(const StringTokenizer&) = delete;

    Token* first = nullptr;
};

#include "Framework/StringTokenizer.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace
{
bool ReadsAsNumber(const wchar_t* text)
{
    const size_t n = wcslen(text);
    if (n == 0)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        const wchar_t c = text[i];
        if ((c >= L'0' && c <= L'9') || c == L'-' || c == L'.')
            continue;
        if (c == L'f' && i == n - 1)
            continue;
        return false;
    }
    return true;
}

bool IsSeparator(wchar_t c, int count, const wchar_t* separators)
{
    for (int i = 0; i < count; ++i)
        if (separators[i] == c)
            return true;
    return false;
}
} // namespace

Token::Token(wchar_t* source)
{
    const size_t n = source != nullptr ? wcslen(source) : 0;
    text = new wchar_t[n + 1];
    if (n > 0)
        wmemcpy(text, source, n);
    text[n] = 0;
    if (ReadsAsNumber(text))
    {
        isFloat = true;
        isInt = true;
        if (swscanf(text, L"%f", &floatValue) != 1)
            floatValue = 0.0f;
        if (swscanf(text, L"%d", &intValue) != 1)
            intValue = 0;
    }
}

Token::~Token()
{
    delete[] text;
}

StringTokenizer::StringTokenizer(const wchar_t* text, int separatorCount, const wchar_t* separators)
{
    if (text == nullptr)
        return;
    const size_t n = wcslen(text);
    Token** tail = &first;
    size_t pos = 0;
    while (pos < n)
    {
        while (pos < n && IsSeparator(text[pos], separatorCount, separators))
            ++pos;
        size_t end = pos;
        while (end < n && !IsSeparator(text[end], separatorCount, separators))
            ++end;
        size_t b = pos;
        size_t e = end;
        while (b < e && text[b] == L' ')
            ++b;
        while (e > b && text[e - 1] == L' ')
            --e;
        if (e > b)
        {
            std::wstring piece(text + b, e - b);
            *tail = new Token(piece.data());
            tail = &(*tail)->next;
        }
        pos = end;
    }
}

StringTokenizer::~StringTokenizer()
{
    while (first != nullptr)
    {
        Token* next = first->next;
        delete first;
        first = next;
    }
}

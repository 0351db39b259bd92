/*
 * Stores and hands back a request's two text arguments as copies, keeping a null pointer as an
 * empty text.
 */
#include "Services/VisualSources/Threading/MovieThreaderMessage.h"

void MovieThreaderMessage::SetTextArguments(const wchar_t* first, const wchar_t* second)
{
    textArguments_[0] = first ? first : L"";
    textArguments_[1] = second ? second : L"";
}

void MovieThreaderMessage::GetTextArguments(std::wstring& first, std::wstring& second) const
{
    first = textArguments_[0];
    second = textArguments_[1];
}

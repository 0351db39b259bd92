#pragma once

#include <string>

class TiXmlElement;

// Attribute helpers of the recording format: wide text through UTF-8, numbers as the format
// writes them ("%f" for floating-point values, decimal integers).
namespace ActionXml
{
void SetText(TiXmlElement& element, const char* name, const std::wstring& value);
bool GetText(const TiXmlElement& element, const char* name, std::wstring& value);
void SetFloat(TiXmlElement& element, const char* name, double value);
bool GetDouble(const TiXmlElement& element, const char* name, double& value);
void SetInt(TiXmlElement& element, const char* name, int value);
bool GetInt(const TiXmlElement& element, const char* name, int& value);
// Four-character ids are written as the decimal value of their 32 bits.
void SetUnsigned(TiXmlElement& element, const char* name, unsigned value);
bool GetUnsigned(const TiXmlElement& element, const char* name, unsigned& value);
} // namespace ActionXml

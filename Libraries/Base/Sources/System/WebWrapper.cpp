/*
 * Sends one form-encoded POST with libcurl, gathers the body in memory and parses it with TinyXML.
 * DoLatestVersion checks the transfer, the empty body, the HTTP status and root element, and the
 * service's own error code in that order. Each failure returns before the caller's record is
 * touched. GetVersion supplies the query's fields, and collect caps the answer while it arrives.
 */
#include "System/WebWrapper.h"

#include <curl/curl.h>
#include <tinyxml.h>

#include <cstdlib>

#include "Framework/Trace.h"
#include "System/StringService.h"

namespace
{
const wchar_t kUnreachableMessage[] = L"The update server cannot be reached";
const wchar_t kInvalidMessage[] = L"The update server's answer is invalid";

size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* answer = static_cast<std::string*>(user);
    const size_t bytes = size * count;
    // An answer of exactly 1,048,576 bytes still passes. One byte more fails the transfer, which
    // the caller sees as kUnreachable, not kInvalidAnswer.
    if (answer->size() + bytes > WebWrapper::kMaxAnswerBytes)
        return 0; // ends the transfer with a write error
    answer->append(data, bytes);
    return bytes;
}

void readText(const TiXmlElement* element, const char* name, std::wstring& field)
{
    // A missing attribute leaves the field as it was; an empty one clears it.
    if (const char* value = element->Attribute(name))
        field = StringService::Convert(std::string(value));
}

void readInt(const TiXmlElement* element, const char* name, int& field)
{
    int value = 0;
    // The local value keeps a missing or non-numeric attribute from changing the field.
    if (element->QueryIntAttribute(name, &value) == TIXML_SUCCESS)
        field = value;
}
} // namespace

WebWrapper::WebWrapper(const std::string& endpoint, const std::string& softwareCode, int major, int minor)
    : endpoint_(endpoint), softwareCode_(softwareCode), major_(major), minor_(minor)
{
}

std::string WebWrapper::GetVersion() const
{
    return "&software=" + softwareCode_ + "&majorVersion=" + std::to_string(major_) +
           "&minorVersion=" + std::to_string(minor_);
}

WebWrapper::Result WebWrapper::DoLatestVersion(SoftwareVersion& version)
{
    // The static runs libcurl's global setup once per process, on the first call. A failure is
    // remembered too, so later calls also end with the init error.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    CURL* curl = initialised ? curl_easy_init() : nullptr;
    if (!curl)
        return {kInvalidAnswer, L"Curl init error"};
    const std::string body = "action=latestversion" + GetVersion();
    std::string answer;
    curl_easy_setopt(curl, CURLOPT_URL, endpoint_.c_str());
    // libcurl keeps only the pointer to the POST data, so body must live until curl_easy_perform
    // returns.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // HTTPS only, the server's certificate and name checked, no redirection followed.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // A redirection arrives with its own status, such as 302, and so ends as an empty or invalid
    // answer.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    const char* bundle = std::getenv("CURL_CA_BUNDLE");
    // The file set through SetCertificateFile wins over the environment variable; with neither,
    // libcurl's default authorities stay in force.
    const std::string authorities = !certificateFile_.empty() ? certificateFile_ : bundle ? bundle : "";
    if (!authorities.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, authorities.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    const CURLcode transfer = curl_easy_perform(curl);
    long status = 0;
    // The status must be read before the cleanup, which frees the handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    // A transfer that fails after part of an answer arrived gave no answer to trust either.
    if (transfer != CURLE_OK)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Curl Connection error : %x",
                       static_cast<unsigned>(transfer));
        return {kUnreachable, kUnreachableMessage};
    }
    if (answer.empty())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Empty server response");
        return {kEmptyAnswer, kInvalidMessage};
    }
    TiXmlDocument document;
    const TiXmlElement* root = nullptr;
    // Any other status leaves root null and takes the same path as malformed XML. root points into
    // document, which must outlive every read below.
    if (status == 200)
    {
        document.Parse(answer.c_str(), nullptr, TIXML_ENCODING_UTF8);
        if (!document.Error())
            root = document.FirstChildElement();
    }
    if (!root || std::string(root->Value()) != "LatestVersion")
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Invalid XML received from server");
        return {kInvalidAnswer, kInvalidMessage};
    }
    Result result{kOK, std::wstring()};
    int errorCode = 0;
    // Without the attribute errorCode stays 0, which counts as success; an errorMessage is then
    // still returned beside kOK.
    root->QueryIntAttribute("errorCode", &errorCode);
    readText(root, "errorMessage", result.message);
    if (errorCode != 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Web Wrapper returned (%d): %ls", errorCode,
                       result.message.c_str());
        result.code = kServiceError + errorCode;
        return result;
    }
    // The copy starts from the caller's record, so attributes the answer lacks keep the caller's
    // values.
    SoftwareVersion answered = version;
    readText(root, "description", answered.description);
    readInt(root, "major", answered.major);
    readInt(root, "minor", answered.minor);
    readInt(root, "sub", answered.sub);
    readInt(root, "updateIndex", answered.updateIndex);
    readText(root, "extraParam", answered.extraParam);
    readText(root, "url", answered.url);
    version = answered;
    return result;
}

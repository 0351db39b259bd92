#pragma once

#include <string>

#include "Framework/T_Installable.h"

// The update check's client: asks the maker's web service, over HTTPS with the server's
// certificate verified, whether a newer release exists, and reads the XML answer into a
// SoftwareVersion record. Nothing the answer names is fetched or run: its download address is only
// shown. Runs on the calling thread (start-up) and takes at most five seconds.
class WebWrapper : public T_Installable<WebWrapper>
{
public:
    // One answer to the latest-version query: a new record has empty texts and all numbers 0.
    struct SoftwareVersion
    {
        std::wstring url; // the download address offered by the answer
        std::wstring description;
        std::wstring extraParam; // the text that follows the version numbers
        int major = 0;
        int minor = 0;
        int sub = 0;
        int updateIndex = 0;
    };
    struct Result
    {
        int code;
        std::wstring message;
    };
    // Result codes beside the service's own (an answer's errorCode e gives 100 + e).
    static constexpr int kOK = 0;
    static constexpr int kInvalidAnswer = 1;
    static constexpr int kUnreachable = 2;
    static constexpr int kEmptyAnswer = 17;
    static constexpr int kServiceError = 100;
    // Answers longer than this are not an answer to the query.
    static constexpr std::size_t kMaxAnswerBytes = 1 << 20;

    WebWrapper(const std::string& endpoint, const std::string& softwareCode, int major, int minor);

    // "&software=MRV&majorVersion=2&minorVersion=0".
    std::string GetVersion() const;
    // Posts "action=latestversion" + GetVersion() to the endpoint; fills version only from a valid
    // answer without an error code, and leaves it as it was otherwise.
    Result DoLatestVersion(SoftwareVersion& version);

    // The certificate authorities to trust in place of the system's (CURL_CA_BUNDLE also names
    // them, as for the curl tool).
    void SetCertificateFile(const std::string& path) { certificateFile_ = path; }

private:
    std::string endpoint_;
    std::string softwareCode_;
    int major_;
    int minor_;
    std::string certificateFile_;
};

#pragma once

#include "ActionRecorder/ActionFactory.h"
#include "ActionRecorder/ActionRecording.h"
#include "Framework/Date.h"

#include <string>

// A recording of this program: also when it was made and in which application mode (0 live,
// 1 mixer).
class MorvaneActionRecording : public ActionRecording
{
public:
    // The creation date is the present local time.
    MorvaneActionRecording();

    // Also reads the creation date (kept when missing or unreadable) and the application mode;
    // true only when the mode was read.
    bool Restore(TiXmlElement& element) override;
    bool Save(TiXmlElement& parent) override;

    void SetApplicationMode(int mode) { applicationMode_ = mode; }
    int GetApplicationMode() const { return applicationMode_; }
    const Date& GetCreationDate() const { return creationDate_; }

    static constexpr const wchar_t* kDateFormat = L"%H:%M:%S  %d %B %Y";

    // The creation date and mode were once written as the attributes "Creation Date" and
    // "Application Mode", names with a blank that make the document ill-formed (no XML reader
    // takes it back). They are written as "CreationDate" and "ApplicationMode"; a document text
    // from before gets the old names renamed by this before it is parsed.
    static void RepairLegacyText(std::string& xml);

private:
    Date creationDate_;
    int applicationMode_ = 0;
};

// Makes the program's kinds from their "Name": "Trigger", "Bank Change", "Parameter Update"
// (exact comparison); nothing for any other name.
class MorvaneActionFactory : public ActionFactory
{
public:
    Action* CreateActionFromXML(TiXmlElement& element) override;
};

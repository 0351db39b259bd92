#include "Application/ApplicationMode.h"

#include "LibBase/System/Debug/TQLog.h"

#include <QCoreApplication>
#include <QSettings>
#include <tinyxml2.h>

#include <sys/stat.h>

ApplicationMode::ApplicationMode() = default;

ApplicationMode::~ApplicationMode()
{
    delete settings;
}

std::string ApplicationMode::ModeFilePath()
{
    return QCoreApplication::applicationDirPath().toStdString() + "/../Resources/mode.xml";
}

std::unique_ptr<QSettings> ApplicationMode::MakeStore(const std::string& value, int32_t& mode)
{
    if (value == "MRV")
    {
        mode = Mode_Morvane;
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Zentil",
                                           QString::fromStdString("Tessaplanar" + value));
    }
    if (value == "KQ")
    {
        mode = Mode_Halcyondeck;
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Zentil",
                                           "Tessaplanar");
    }
    mode = Mode_None;
    return nullptr;
}

bool ApplicationMode::Init()
{
    return InitFromFile(ModeFilePath());
}

bool ApplicationMode::InitFromFile(const std::string& path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
    {
        TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                           L"Could not specify TQ Mode to MRV or KQ due to missing resource file, Exiting");
        return false;
    }
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS)
    {
        TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Could not parse XML file with TQ mode");
        return false;
    }
    const tinyxml2::XMLNode* node = doc.FirstChild();
    if (!node)
    {
        TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Could not find Mode in resource XML");
        return false;
    }
    const tinyxml2::XMLElement* element = node->ToElement();
    if (!element)
    {
        TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Could not Get element from resoruce node");
        return false;
    }
    const char* value = element->Attribute("value");
    delete settings;
    settings = MakeStore(value ? value : "", mode).release();
    return true;
}

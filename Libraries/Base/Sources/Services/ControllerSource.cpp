#include "Services/ControllerSource.h"

#include "Services/ControllerService.h"

ControllerSource::ControllerSource(const std::wstring& sourceClass, const std::wstring& name)
    : class_(sourceClass), name_(name)
{
    ControllerService::Instance()->AddSource(*this);
}

ControllerSource::~ControllerSource()
{
    // At the end of the run the service may already be freed; do not build a new one.
    if (ControllerService::Exists())
        ControllerService::Instance()->RemoveSource(*this);
}

/*
 * Creates the LXApplication, hands it to ApplicationBase::Install and returns that pointer.
 */
#include "Framework/ApplicationBase.h"
#include "UI/LXApplication.h"

ApplicationBase* ApplicationBase::InstallApplication()
{
    auto* application = new LXApplication;
    ApplicationBase::Install(application);
    return application;
}

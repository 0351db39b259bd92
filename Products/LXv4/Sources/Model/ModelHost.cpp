#include "Model/ModelHost.h"

#include "Model/Layer.h"

#include <tinyxml.h>

#include <memory>

namespace
{
// Never destroyed: model objects freed during static destruction still report to the host.
std::unique_ptr<ModelHost>& Installed()
{
    static auto* host = new std::unique_ptr<ModelHost>(std::make_unique<ModelHost>());
    return *host;
}
} // namespace

bool ModelHost::IsPropertyGroupActive(int)
{
    return true;
}

void ModelHost::KillLayer(Layer& layer)
{
    layer.Kill();
}

ModelHost& ModelHost::Get()
{
    return *Installed();
}

void ModelHost::Install(ModelHost* host)
{
    if (host)
        Installed().reset(host);
    else
        Installed() = std::make_unique<ModelHost>();
}

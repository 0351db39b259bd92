#include "Services/ControllerService.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <functional>

#include "Services/Channel.h"
#include "Services/ControllerSource.h"

ControllerService::ControllerService() = default;

ControllerService::~ControllerService() = default;

void ControllerService::AddSource(ControllerSource& source)
{
    auto it = std::lower_bound(sources_.begin(), sources_.end(), &source, std::less<ControllerSource*>());
    if (it == sources_.end() || *it != &source)
        sources_.insert(it, &source);
}

void ControllerService::RemoveSource(ControllerSource& source)
{
    auto it = std::lower_bound(sources_.begin(), sources_.end(), &source, std::less<ControllerSource*>());
    if (it != sources_.end() && *it == &source)
        sources_.erase(it);
}

Channel* ControllerService::GetChannel(const std::wstring& address)
{
    size_t first = address.find(L':');
    if (first == std::wstring::npos)
        return nullptr;
    size_t second = address.find(L':', first + 1);
    if (second == std::wstring::npos)
        return nullptr;
    std::wstring sourceClass = address.substr(0, first);
    std::wstring device = address.substr(first + 1, second - first - 1);
    std::wstring selector = address.substr(second + 1);

    int index = -1;
    if (std::all_of(device.begin(), device.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
    {
        std::wstring digits = device.substr(0, 31);
        long long v = digits.empty() ? 0 : std::wcstoll(digits.c_str(), nullptr, 10);
        index = v > INT_MAX ? INT_MAX : static_cast<int>(v);
    }
    ControllerSource* source = FindController(device, index, sourceClass);
    if (!source)
        return nullptr;
    return source->GetChannel(selector);
}

ControllerSource* ControllerService::FindController(const std::wstring& device, int index,
                                                    const std::wstring& sourceClass)
{
    for (ControllerSource* source : sources_)
    {
        if (sourceClass != source->GetClass() || !source->IsRunning())
            continue;
        if (index == 0)
            return source;
        --index;
        if (device == source->GetName())
            return source;
    }
    return nullptr;
}

void ControllerService::Trigger(double now)
{
    // By index: a source's Trigger does not add or remove sources, but a vector walk by index
    // stays valid even if one did.
    for (size_t i = 0; i < sources_.size(); ++i)
    {
        ControllerSource* source = sources_[i];
        if (source->IsRunning())
            source->Trigger(now);
    }
}

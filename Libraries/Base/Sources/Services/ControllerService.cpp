/*
 * Maps textual addresses to channels of the registered sources and drives those sources once per
 * tick. A lookup splits the address, picks a running source and asks it for the selector; while
 * that source's class is still being listed, a placeholder stands in and is bound to the real
 * channel later. Threads other than the GUI thread use a mutex-guarded table instead: their first
 * read enters the address, and the end of each tick fills in its value.
 */
#include "Services/ControllerService.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <functional>

#include "Framework/EngineThread.h"
#include "Framework/Observer.h"
#include "Services/Channel.h"
#include "Services/ControllerSource.h"

namespace
{
// Addresses come from effect, generator and movie descriptions; a bound keeps a hostile file from
// growing the table without end.
constexpr std::size_t kMaxPublishedAddresses = 1024;
} // namespace

// A channel handed out for an address whose source was still being listed: once bound, it takes
// the real channel's value and trigger source and notifies its own observers with it.
class ControllerService::Placeholder : public Channel, public Observer
{
public:
    Placeholder(const std::wstring& address, const std::wstring& sourceClass)
        : Channel(address), sourceClass_(sourceClass)
    {
    }
    ~Placeholder() override { Unbind(); }

    const std::wstring& GetClass() const { return sourceClass_; }
    ControllerSource* GetSource() const { return source_; }
    // Follows `target` (of `source`) from now on; its value as it stands is taken without notice.
    void Bind(Channel& target, ControllerSource& source)
    {
        target_ = &target;
        source_ = &source;
        SetTriggerSource(target.GetTriggerSource());
        SetValue(target.GetValue(), false);
        target.AddObserver(*this);
    }
    // Detaches from a target that must still be alive; when the source is going away, Forget is
    // used instead, as it doesn't touch the target.
    void Unbind()
    {
        if (target_)
            target_->RemoveObserver(*this);
        Forget();
    }
    // Its source is going, and the source's channels (with their observers) are gone already.
    void Forget()
    {
        // The last value stays. With the source null again, a later listing of the same class can
        // bind this placeholder anew.
        target_ = nullptr;
        source_ = nullptr;
    }
    void ObserverUpdate(Observable&, ObservableData*) override
    {
        SetTriggerSource(target_->GetTriggerSource());
        SetValue(target_->GetValue(), true);
        // SetValue marks only a differing value, so this passes on a notification whose value is
        // unchanged too. Trigger then runs the placeholder's own observers inside the target's
        // notification.
        SetChanged();
        Trigger();
    }

private:
    std::wstring sourceClass_;
    Channel* target_ = nullptr;
    ControllerSource* source_ = nullptr;
};

ControllerService::ControllerService() = default;

ControllerService::~ControllerService() = default;

void ControllerService::BeginListing(const std::wstring& sourceClass, std::function<bool()> done)
{
    MRV_ASSERT_UI_THREAD();
    listings_[sourceClass] = std::move(done);
}

void ControllerService::endListings()
{
    for (auto it = listings_.begin(); it != listings_.end();)
    {
        // A listing's end may make and free sources: the placeholders are bound after it.
        if (!it->second())
        {
            ++it;
            continue;
        }
        // Copied because erasing the entry destroys the key, which the loop below still needs.
        const std::wstring sourceClass = it->first;
        it = listings_.erase(it);
        for (auto& [address, placeholder] : placeholders_)
        {
            if (placeholder->GetClass() != sourceClass || placeholder->GetSource())
                continue;
            std::wstring cls, selector;
            ControllerSource* source = resolve(address, cls, selector);
            if (Channel* channel = source ? source->GetChannel(selector) : nullptr)
                placeholder->Bind(*channel, *source);
        }
    }
}

void ControllerService::AddSource(ControllerSource& source)
{
    MRV_ASSERT_UI_THREAD();
    // std::less gives a total order even for unrelated pointers, which the binary search relies
    // on; adding a source twice has no effect.
    auto it = std::lower_bound(sources_.begin(), sources_.end(), &source, std::less<ControllerSource*>());
    if (it == sources_.end() || *it != &source)
        sources_.insert(it, &source);
}

void ControllerService::RemoveSource(ControllerSource& source)
{
    MRV_ASSERT_UI_THREAD();
    for (auto& [address, placeholder] : placeholders_)
        if (placeholder->GetSource() == &source)
            placeholder->Forget();
    auto it = std::lower_bound(sources_.begin(), sources_.end(), &source, std::less<ControllerSource*>());
    if (it != sources_.end() && *it == &source)
        sources_.erase(it);
}

// Splits at the first two colons only, so "midi:3:a:b" gives class "midi", device "3", index 3 and
// selector "a:b". With fewer than two colons the output strings are left untouched.
ControllerSource* ControllerService::resolve(const std::wstring& address, std::wstring& sourceClass,
                                             std::wstring& selector)
{
    size_t first = address.find(L':');
    if (first == std::wstring::npos)
        return nullptr;
    size_t second = address.find(L':', first + 1);
    if (second == std::wstring::npos)
        return nullptr;
    sourceClass = address.substr(0, first);
    std::wstring device = address.substr(first + 1, second - first - 1);
    selector = address.substr(second + 1);

    int index = -1;
    // An empty device passes this test as well and yields index 0, the first running source of the
    // class.
    if (std::all_of(device.begin(), device.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
    {
        std::wstring digits = device.substr(0, 31);
        long long v = digits.empty() ? 0 : std::wcstoll(digits.c_str(), nullptr, 10);
        // Clamping keeps a huge number from wrapping to a small index: 4294967296 becomes INT_MAX,
        // not 0.
        index = v > INT_MAX ? INT_MAX : static_cast<int>(v);
    }
    return FindController(device, index, sourceClass);
}

Channel* ControllerService::GetChannel(const std::wstring& address)
{
    MRV_ASSERT_UI_THREAD();
    std::wstring sourceClass, selector;
    ControllerSource* source = resolve(address, sourceClass, selector);
    if (Channel* channel = source ? source->GetChannel(selector) : nullptr)
        return channel;
    if (sourceClass.empty() || !listings_.count(sourceClass))
        return nullptr;
    // One placeholder serves every request for an address. Entries are never erased, so the
    // pointer stays valid as long as the service, even after lookups start returning the real
    // channel.
    std::unique_ptr<Placeholder>& placeholder = placeholders_[address];
    if (!placeholder)
        placeholder = std::make_unique<Placeholder>(address, sourceClass);
    return placeholder.get();
}

ControllerSource* ControllerService::FindController(const std::wstring& device, int index,
                                                    const std::wstring& sourceClass)
{
    MRV_ASSERT_UI_THREAD();
    for (ControllerSource* source : sources_)
    {
        if (sourceClass != source->GetClass() || !source->IsRunning())
            continue;
        // The index counts down over running sources of the class, so a stopped one takes no
        // number. With index 1 the first source lowers it to 0 and is returned only if its name
        // matches; otherwise the second is taken. A start of -1 never reaches 0, leaving only the
        // name.
        if (index == 0)
            return source;
        --index;
        if (device == source->GetName())
            return source;
    }
    return nullptr;
}

bool ControllerService::ReadChannelValue(const std::wstring& address, float& value)
{
    if (UIThread::MayRunUICode())
    {
        Channel* channel = GetChannel(address);
        if (!channel)
            return false;
        value = channel->GetValue();
        return true;
    }
    std::lock_guard<std::mutex> lock(publishedMutex_);
    auto it = published_.find(address);
    if (it == published_.end())
    {
        // Entered as not found, which makes the next PublishValues look it up. Once the table is
        // full, a new address isn't entered and keeps reading false.
        if (published_.size() < kMaxPublishedAddresses)
            published_.emplace(address, PublishedValue());
        return false;
    }
    if (!it->second.found)
        return false;
    value = it->second.value;
    return true;
}

// Works in three steps: copy the addresses under the lock, look them up without it, then store the
// results under it again. An address entered in between keeps its default until the next tick.
void ControllerService::PublishValues()
{
    {
        std::lock_guard<std::mutex> lock(publishedMutex_);
        if (published_.empty())
            return;
        publishing_.resize(published_.size());
        size_t i = 0;
        for (const auto& [address, published] : published_)
            publishing_[i++].first = address;
    }
    // Looked up without the table's lock: the sources take their own locks and may make channels.
    for (auto& [address, published] : publishing_)
    {
        Channel* channel = GetChannel(address);
        published.found = channel != nullptr;
        published.value = channel ? channel->GetValue() : 0.0f;
    }
    std::lock_guard<std::mutex> lock(publishedMutex_);
    for (const auto& [address, published] : publishing_)
        published_[address] = published;
}

void ControllerService::Trigger(double now)
{
    MRV_ASSERT_UI_THREAD();
    // Listings end first so that sources they add already run in this tick; publishing last gives
    // other threads the values this tick produced.
    if (!listings_.empty())
        endListings();
    // By index: a source's Trigger does not add or remove sources, but a vector walk by index
    // stays valid even if one did.
    for (size_t i = 0; i < sources_.size(); ++i)
    {
        ControllerSource* source = sources_[i];
        if (source->IsRunning())
            source->Trigger(now);
    }
    PublishValues();
}

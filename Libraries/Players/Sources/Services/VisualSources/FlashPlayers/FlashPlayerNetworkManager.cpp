/*
 * Answers a plug-in instance's URL requests by feeding it streams: a "javascript:" address gets
 * the movie's own address back at once, an "http:" or "https:" one becomes a libcurl transfer, and
 * the rest is read as a file from the movie's folder. File and transfer data both wait in a
 * record's pending buffer, which deliverOne() empties into the plug-in on the Flash thread. New
 * transfers reach the poll thread through toAdd_ and stay in active_ while they run. mutex_ covers
 * what both threads touch, and a transfer is freed only after the poll thread has finished with it
 * or has been joined.
 */
#include "Services/VisualSources/FlashPlayers/FlashPlayerNetworkManager.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <curl/curl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pthread.h>

#include "Framework/Trace.h"
#include "Services/VisualSources/FlashPlayers/FlashPlugin.h"
#include "Services/VisualSources/FlashPlayers/HostFunctions.h"
#include "System/StringService.h"

namespace MozillaHost
{
namespace
{
bool gCURLHasBeenInitialised = false;
std::once_flag gCURLInit;

// Largest single write of file data: 2500 bytes go out as 1024, 1024 and 452 when the plug-in is
// ready for that much.
constexpr size_t kFileBlock = 1024;
// The gap between the two marks, 4 MiB and 1 MiB, keeps a transfer from pausing and resuming at
// every block.
constexpr size_t kPauseAbove = 4u << 20;
constexpr size_t kResumeBelow = 1u << 20;
// A file a movie asks for is read whole; beyond this it is refused.
constexpr uintmax_t kLargestFile = 512u << 20;

void initCurl()
{
    // Runs once per process, however many movies make requests.
    std::call_once(gCURLInit,
                   []
                   {
                       curl_global_init(CURL_GLOBAL_DEFAULT);
                       gCURLHasBeenInitialised = true;
                   });
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Log text of a UTF-8 address or reason.
std::wstring wide(const std::string& text)
{
    return StringService::Convert(text);
}

// False for a malformed escape or an escaped NUL.
bool percentDecode(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            out += text[i];
            continue;
        }
        // Both digits must be there: in "a%2" the sign is at 1 and the size is 3, so 1 + 2 >= 3
        // refuses it.
        if (i + 2 >= text.size())
            return false;
        unsigned value = 0;
        const char* digits = text.data() + i + 1;
        // from_chars stops without an error at a character that is no hex digit, so the end is
        // checked too: "%4G" reads 4 but stops after one digit. A zero would cut the path short
        // where it is used as a C string.
        const auto [end, error] = std::from_chars(digits, digits + 2, value, 16);
        if (error != std::errc() || end != digits + 2 || value == 0)
            return false;
        out += static_cast<char>(value);
        i += 2;
    }
    return true;
}

// The address answered for "javascript:" requests: the movie's own, with its terminating zero.
void answerMovieAddress(NPP instance, FlashInstanceOwner& owner, const char* url, void* notifyData)
{
    // The stream opens, is written and ends within this call, so it can live on the stack and
    // never enters streams_.
    const NPPluginFuncs& plugin = gFlashPlugin.GetPluginFuncs();
    const char* movieURL = owner.GetMovieURL();
    if (!movieURL || !plugin.newstream || !plugin.writeready || !plugin.write || !plugin.urlnotify ||
        !plugin.destroystream)
        return;
    std::string data(movieURL, std::strlen(movieURL) + 1);
    std::string copy(url);
    NPStream stream{};
    stream.url = copy.c_str();
    stream.notifyData = notifyData;
    uint16_t type = NP_NORMAL;
    plugin.newstream(instance, "text/html", &stream, true, &type);
    // The answer goes out in one write or not at all; it is not split for a plug-in that is ready
    // for fewer bytes.
    const int32_t ready = plugin.writeready(instance, &stream);
    if (ready >= 0 && static_cast<uint32_t>(ready) >= data.size())
        plugin.write(instance, &stream, 0, static_cast<int32_t>(data.size()), data.data());
    plugin.urlnotify(instance, copy.c_str(), NPRES_DONE, notifyData);
    plugin.destroystream(instance, &stream, NPRES_DONE);
}
} // namespace

std::string PercentEncodePath(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes above 0x7F; a negative value would
    // index outside the table.
    for (unsigned char c : path)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || c == '/')
            out += static_cast<char>(c);
        else
        {
            out += '%';
            // High half first: the byte 0xC3 takes hex[12] and hex[3] and becomes "%C3".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool ResolveMovieFileAddress(const std::string& folder, const char* url, std::string& resolved,
                             std::string& why)
{
    namespace fs = std::filesystem;
    if (folder.empty())
    {
        why = "the movie has no folder";
        return false;
    }
    std::string address(url ? url : "");
    if (address.size() > 2046)
    {
        why = "the address is too long";
        return false;
    }
    bool absolute = false;
    if (startsWith(address.c_str(), "file://"))
    {
        address.erase(0, 7);
        if (startsWith(address.c_str(), "localhost/"))
            address.erase(0, 9);
        if (address.empty() || address[0] != '/')
        {
            why = "the file address names another host";
            return false;
        }
        absolute = true;
    }
    // Cut before decoding, so an escaped "%3F" or "%23" stays part of the file name.
    address = address.substr(0, address.find_first_of("?#"));
    std::string decoded;
    if (!percentDecode(address, decoded) || decoded.empty())
    {
        why = "the address is malformed";
        return false;
    }
    std::error_code error;
    // canonical() resolves symbolic links and ".." and fails for a path that does not exist, so
    // the comparison below is between real places and not spellings.
    const fs::path base = fs::canonical(fs::path(folder), error);
    if (error)
    {
        why = "the movie's folder cannot be read";
        return false;
    }
    // Joining drops the base when the decoded path itself starts with "/", so such an address is
    // taken as absolute as well; the folder check below applies either way.
    const fs::path wanted = absolute ? fs::path(decoded) : base / fs::path(decoded);
    const fs::path target = fs::canonical(wanted, error);
    if (error)
    {
        why = "no such file";
        return false;
    }
    const std::string baseText = base.string();
    const std::string targetText = target.string();
    // The target must be longer than the folder, begin with it and go on with "/". For the folder
    // "/m/a", "/m/a/x" passes, while "/m/ab/x" has a "b" at index 4 and fails. The root folder
    // already ends in its separator, so that last test is skipped for it.
    if (targetText.size() <= baseText.size() || targetText.compare(0, baseText.size(), baseText) != 0 ||
        (baseText != "/" && targetText[baseText.size()] != '/'))
    {
        why = "it lies outside the movie's folder";
        return false;
    }
    if (!fs::is_regular_file(target, error))
    {
        why = "it is not a file";
        return false;
    }
    resolved = targetText;
    return true;
}

NPError Host_NPN_GetURLNotify(NPP instance, const char* url, const char*, void* notifyData)
{
    if (!instance || !url)
        return NPERR_INVALID_PARAM;
    auto* owner = static_cast<FlashInstanceOwner*>(instance->ndata);
    // Every "javascript:" address gets the same answer; the script text is neither examined nor
    // run.
    if (startsWith(url, "javascript:"))
    {
        if (owner)
            answerMovieAddress(instance, *owner, url, notifyData);
        return NPERR_NO_ERROR;
    }
    if (startsWith(url, "http:") || startsWith(url, "https:"))
        return CURLStreamNew(instance, url, true, notifyData) ? NPERR_NO_ERROR : NPERR_GENERIC_ERROR;
    return FileStream(instance, url, true, notifyData);
}

NPError FileStream(NPP instance, const char* url, bool notify, void* notifyData)
{
    auto* owner = instance ? static_cast<FlashInstanceOwner*>(instance->ndata) : nullptr;
    if (!owner || !owner->GetMovieURL())
        return NPERR_GENERIC_ERROR;
    std::string path, why;
    if (!ResolveMovieFileAddress(owner->GetMovieFolder(), url, path, why))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Flash movie file request \"%ls\" refused: %ls",
                       wide(url).c_str(), wide(why).c_str());
        return NPERR_GENERIC_ERROR;
    }
    std::error_code error;
    // The size is asked before reading, so a file over the limit is refused without being loaded.
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kLargestFile)
        return NPERR_GENERIC_ERROR;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return NPERR_GENERIC_ERROR;
    std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An empty file still opens a stream, which then ends without a write.
    return owner->GetNetworkManager().newDataStream(instance, url, std::move(data), kFileBlock, notify,
                                                    notifyData);
}

_CURLStream* CURLStreamNew(NPP instance, const char* url, bool notify, void* notifyData)
{
    auto* owner = instance ? static_cast<FlashInstanceOwner*>(instance->ndata) : nullptr;
    if (!owner)
        return nullptr;
    FlashPlayerNetworkManager& manager = owner->GetNetworkManager();
    // Checked before newStream(), so a refused request opens no stream in the plug-in; the null
    // becomes NPERR_GENERIC_ERROR in Host_NPN_GetURLNotify().
    if (!manager.IsNetworkAllowed())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Flash movie network request \"%ls\" refused: network access for Flash movies is off "
                       L"in the preferences",
                       wide(url).c_str());
        return nullptr;
    }
    return manager.newStream(instance, url, notify, notifyData);
}

FlashPlayerNetworkManager::~FlashPlayerNetworkManager()
{
    // The thread is joined first, because freeing a transfer or the multi handle while
    // curl_multi_perform() uses it would leave libcurl working on freed memory.
    stopThread();
    for (auto& record : streams_)
        freeTransfer(*record);
    streams_.clear();
    if (transfers_)
        curl_multi_cleanup(transfers_);
}

NPError FlashPlayerNetworkManager::newDataStream(NPP instance, const char* url, std::string data,
                                                 size_t blockSize, bool notify, void* notifyData)
{
    const NPPluginFuncs& plugin = gFlashPlugin.GetPluginFuncs();
    if (!plugin.newstream)
        return NPERR_GENERIC_ERROR;
    auto record = std::make_unique<_CURLStream>();
    record->instance = instance;
    record->manager = this;
    record->url = url ? url : "";
    // These pointers lead into the record itself. It stays at the same heap address when the
    // unique_ptr moves into streams_, so they remain valid until the record is removed.
    record->stream.url = record->url.c_str();
    record->stream.ndata = record.get();
    record->stream.notifyData = notifyData;
    record->notify = notify;
    record->blockSize = blockSize;
    record->pending = std::move(data);
    // The data is complete from the start, so the poll thread never sees this record and
    // deliverOne() ends the stream once pending is empty.
    record->finished = true;
    const NPError error = plugin.newstream(instance, "text/html", &record->stream, false, &record->type);
    if (error != NPERR_NO_ERROR)
        return error;
    _CURLStream* stream = record.get();
    streams_.push_back(std::move(record));
    // Found by its pointer and not as the last entry, since the plug-in may have requested other
    // streams while it was being fed.
    if (deliverOne(*stream))
        streams_.remove_if([stream](const std::unique_ptr<_CURLStream>& r) { return r.get() == stream; });
    return NPERR_NO_ERROR;
}

_CURLStream* FlashPlayerNetworkManager::newStream(NPP instance, const char* url, bool notify,
                                                  void* notifyData)
{
    const NPPluginFuncs& plugin = gFlashPlugin.GetPluginFuncs();
    if (!plugin.newstream || !url)
        return nullptr;
    initCurl();
    auto record = std::make_unique<_CURLStream>();
    record->instance = instance;
    record->manager = this;
    record->url = url;
    record->stream.url = record->url.c_str();
    record->stream.ndata = record.get();
    record->stream.notifyData = notifyData;
    record->notify = notify;
    if (plugin.newstream(instance, "text/html", &record->stream, false, &record->type) != NPERR_NO_ERROR)
        return nullptr;
    record->transferURL = url;
    CURL* transfer = curl_easy_init();
    if (!transfer)
    {
        // The plug-in has already accepted the stream, so it must be told of the end before the
        // record is destroyed.
        plugin.destroystream(instance, &record->stream, NPRES_NETWORK_ERR);
        return nullptr;
    }
    record->transfer = transfer;
    curl_easy_setopt(transfer, CURLOPT_URL, record->transferURL.c_str());
    // The same pointer is set twice: pollLoop() uses this one to get from a finished handle to its
    // record, and writeCallback() receives the other.
    curl_easy_setopt(transfer, CURLOPT_PRIVATE, record.get());
    curl_easy_setopt(transfer, CURLOPT_WRITEDATA, record.get());
    curl_easy_setopt(transfer, CURLOPT_WRITEFUNCTION, &FlashPlayerNetworkManager::writeCallback);
    curl_easy_setopt(transfer, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which do not mix with a program of
    // several threads.
    curl_easy_setopt(transfer, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(transfer, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    curl_easy_setopt(transfer, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(transfer, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(transfer, CURLOPT_USERAGENT, Host_NPN_UserAgent(instance));
    _CURLStream* stream = record.get();
    streams_.push_back(std::move(record));
    {
        // The handle is fully set up by now; once the record is in toAdd_, a running poll thread
        // may take it at any moment.
        std::lock_guard<std::mutex> lock(mutex_);
        toAdd_.push_back(stream);
    }
    launchThread();
    if (thread_.joinable())
        curl_multi_wakeup(transfers_);
    else
    {
        // No poll thread: the stream ends at the next delivery, as a failed transfer.
        std::lock_guard<std::mutex> lock(mutex_);
        // A pointer left here would outlive the record, which is destroyed after deliver() sees it
        // finished.
        toAdd_.remove(stream);
        stream->finished = true;
        stream->reason = NPRES_NETWORK_ERR;
        stream->failure = "the transfer could not start";
    }
    return stream;
}

size_t FlashPlayerNetworkManager::writeCallback(char* data, size_t size, size_t count, void* opaque)
{
    auto* record = static_cast<_CURLStream*>(opaque);
    long status = 0;
    curl_easy_getinfo(record->transfer, CURLINFO_RESPONSE_CODE, &status);
    const size_t total = size * count;
    std::lock_guard<std::mutex> lock(record->manager->mutex_);
    if (status != 0 && (status < 200 || status > 299))
    {
        // Returning 0 makes libcurl report a write error; pollLoop() keeps a failure text that is
        // already set, so the log shows the HTTP status instead.
        record->failure = "HTTP status " + std::to_string(status);
        return 0; // ends the transfer
    }
    if (record->pending.size() > kPauseAbove)
    {
        // Nothing of this block is taken: libcurl hands over the same bytes again after the
        // transfer resumes. The test comes before the append, so pending can pass 4 MiB by one
        // block.
        record->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    record->pending.append(data, total);
    return total;
}

void FlashPlayerNetworkManager::launchThread()
{
    // Reached for each new transfer, but a running thread is kept. After close() the thread is no
    // longer joinable, so a new one starts on the same multi handle.
    if (thread_.joinable())
        return;
    if (!transfers_)
        transfers_ = curl_multi_init();
    if (!transfers_)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Still true from an earlier stopThread(); a relaunched thread would otherwise return in
        // its first round.
        stop_ = false;
    }
    thread_ = std::thread(&FlashPlayerNetworkManager::pollLoop, this);
}

void FlashPlayerNetworkManager::pollLoop()
{
    pthread_setname_np(pthread_self(), "flash net");
    // Each round starts the handed-over transfers, lets libcurl move data, marks what has
    // completed, resumes what has drained and then waits.
    for (;;)
    {
        std::list<_CURLStream*> resume;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_)
                return;
            for (_CURLStream* record : toAdd_)
            {
                if (curl_multi_add_handle(transfers_, record->transfer) == CURLM_OK)
                {
                    record->added = true;
                    active_.push_back(record);
                }
                else
                {
                    // Passed on like any failed transfer: the Flash thread finds the record
                    // finished and ends its stream.
                    record->finished = true;
                    record->reason = NPRES_NETWORK_ERR;
                    record->failure = "the transfer could not start";
                }
            }
            toAdd_.clear();
        }
        int running = 0;
        // mutex_ must be free here, because this call runs writeCallback(), which locks it on this
        // same thread.
        curl_multi_perform(transfers_, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(transfers_, &left))
        {
            if (message->msg != CURLMSG_DONE)
                continue;
            _CURLStream* record = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&record));
            // Copied now, since removing the handle invalidates the message.
            const CURLcode result = message->data.result;
            curl_multi_remove_handle(transfers_, message->easy_handle);
            std::lock_guard<std::mutex> lock(mutex_);
            if (!record)
                continue;
            // The handle has left the multi handle before finished is set. Once the lock is
            // released the Flash thread may free the transfer and the record, so this thread must
            // not touch them again, and the record leaves active_ under the same lock.
            record->added = false;
            record->finished = true;
            active_.remove(record);
            if (result != CURLE_OK)
            {
                record->reason = NPRES_NETWORK_ERR;
                if (record->failure.empty())
                    record->failure = curl_easy_strerror(result);
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (_CURLStream* record : active_)
                if (record->paused && record->pending.size() < kResumeBelow)
                {
                    record->paused = false;
                    resume.push_back(record);
                }
        }
        // Unpausing may deliver at once through the write callback, which takes the mutex.
        for (_CURLStream* record : resume)
            curl_easy_pause(record->transfer, CURLPAUSE_CONT);
        // The wait ends early on network activity or a wakeup from newStream() or stopThread().
        // Draining a buffer sends no wakeup, so the 50 ms also bound how long a paused transfer
        // waits to be noticed.
        curl_multi_poll(transfers_, nullptr, 0, 50, nullptr);
    }
}

void FlashPlayerNetworkManager::stopThread()
{
    if (!thread_.joinable())
        return;
    {
        // Released before the join: the poll thread needs this mutex to read stop_, and holding it
        // would block both threads for good.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    curl_multi_wakeup(transfers_);
    thread_.join();
}

void FlashPlayerNetworkManager::freeTransfer(_CURLStream& record)
{
    // File streams have no transfer, and the pointer is cleared below, so a second call does
    // nothing.
    if (!record.transfer)
        return;
    // added is still true only when the poll thread was stopped in the middle of the transfer, so
    // nothing else is using the multi handle here.
    if (record.added && transfers_)
        curl_multi_remove_handle(transfers_, record.transfer);
    record.added = false;
    curl_easy_cleanup(record.transfer);
    record.transfer = nullptr;
}

bool FlashPlayerNetworkManager::deliverOne(_CURLStream& record)
{
    const NPPluginFuncs& plugin = gFlashPlugin.GetPluginFuncs();
    if (!plugin.writeready || !plugin.write || !plugin.destroystream)
        return false;
    NPP instance = record.instance;
    bool finished;
    NPReason reason;
    // Each pass copies a block under the mutex, offers it without the mutex and erases what was
    // taken. The plug-in may request a new transfer from inside these calls, and newStream() locks
    // the same mutex. Meanwhile the poll thread only appends, so the front of pending still
    // matches the copy. With 2500 bytes waiting, a 1024-byte block and a plug-in ready for 600, it
    // is offered 600; if it takes them, offset grows by 600 and 1900 remain.
    for (;;)
    {
        std::string block;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Read under the same lock as pending: finished together with an empty buffer means
            // that nothing more will come.
            finished = record.finished;
            reason = record.reason;
            if (record.pending.empty() || record.type == NP_ASFILEONLY)
            {
                record.pending.clear();
                break;
            }
            block = record.pending.substr(0, record.blockSize ? record.blockSize : record.pending.size());
        }
        const int32_t ready = plugin.writeready(instance, &record.stream);
        if (ready <= 0)
            return false; // asked again at the next round
        if (block.size() > static_cast<size_t>(ready))
            block.resize(static_cast<size_t>(ready));
        const int32_t written = plugin.write(instance, &record.stream, record.offset,
                                             static_cast<int32_t>(block.size()), block.data());
        if (written <= 0)
            return false;
        // The plug-in may take less than it was offered; the minimum also keeps a larger answer
        // from erasing bytes that were never sent.
        const size_t taken = std::min(static_cast<size_t>(written), block.size());
        record.offset += static_cast<int32_t>(taken);
        std::lock_guard<std::mutex> lock(mutex_);
        record.pending.erase(0, taken);
    }
    // The buffer is empty but the transfer still runs, so the stream stays open for the next
    // round. Data that came before a failure has been delivered by the time the failure is
    // reported.
    if (!finished)
        return false;
    freeTransfer(record);
    if (reason != NPRES_DONE)
    {
        std::string failure;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            failure = record.failure;
        }
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Flash movie request \"%ls\" failed: %ls",
                       wide(record.url).c_str(), wide(failure).c_str());
    }
    if (reason == NPRES_DONE && (record.type == NP_ASFILE || record.type == NP_ASFILEONLY) && plugin.asfile)
        plugin.asfile(instance, &record.stream, nullptr);
    // The notification comes before destroystream(), which ends the stream; the caller then
    // removes the record that both calls point into.
    if (record.notify && plugin.urlnotify)
        plugin.urlnotify(instance, record.url.c_str(), reason, record.stream.notifyData);
    plugin.destroystream(instance, &record.stream, reason);
    return true;
}

void FlashPlayerNetworkManager::deliver()
{
    // A stream the plug-in opens during the round joins the end of the list, so this same loop
    // reaches it; adding to a std::list leaves the iterator valid.
    for (auto it = streams_.begin(); it != streams_.end();)
    {
        if (deliverOne(**it))
            it = streams_.erase(it);
        else
            ++it;
    }
}

void FlashPlayerNetworkManager::releaseAll()
{
    stopThread();
    const NPPluginFuncs& plugin = gFlashPlugin.GetPluginFuncs();
    std::list<std::unique_ptr<_CURLStream>> open;
    // The list is taken over first, so a callback that opens a stream cannot change the one being
    // walked. Data still pending is dropped, and even a finished stream ends with
    // NPRES_USER_BREAK.
    open.swap(streams_);
    for (auto& record : open)
    {
        freeTransfer(*record);
        if (record->notify && plugin.urlnotify)
            plugin.urlnotify(record->instance, record->url.c_str(), NPRES_USER_BREAK,
                             record->stream.notifyData);
        if (plugin.destroystream)
            plugin.destroystream(record->instance, &record->stream, NPRES_USER_BREAK);
    }
    // Both lists hold plain pointers to records that are destroyed with the local list when this
    // function returns.
    std::lock_guard<std::mutex> lock(mutex_);
    toAdd_.clear();
    active_.clear();
}

void FlashPlayerNetworkManager::close()
{
    // The handles stay on the multi handle and the records in streams_ and active_, so unfinished
    // transfers go on when a later newStream() launches the thread again.
    stopThread();
}
} // namespace MozillaHost

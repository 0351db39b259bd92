/*
 * Drives a helper process that renders a composition and shares its frames with the caller as
 * textures or raw pixels. Commands go out as text with fields parted by '#'. The replies reach
 * appendOutput while wait() reads the helper's output, and processCommand sorts them into a
 * property table and a small ring of surfaces. Questions and renders therefore block in wait()
 * until the matching reply, a timeout or the helper's end, whereas setters send and return. Begin
 * with load(), hand over any input picture before Render, then fetch the result with
 * GetSurfaceTexture or GetSnapshot.
 */
#include "QuartzComposer/ZelVididiVozent.h"

#include "FrameSharing/FrameSharing.h"
#include "FrameSharing/SharedSurface.h"
#include "Framework/Trace.h"
#include "GL/GLContext.h"
#include "GPUService/OGL/GLHeaders.h"
#include "System/StringService.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>

namespace
{
// Words of the protocol. RNDR, HAS_INPUT and NUM_INPUTS serve both as commands and as the first
// field of their replies; INPUT_VAR is just looked for in replies and names the table entries made
// from them.
const char* const kRender = "RNDR";
const char* const kHasInput = "HAS_INPUT";
const char* const kSetParent = "PARENT";
const char* const kNumInputs = "NUM_INPUTS";
const char* const kInputVar = "INPUT_VAR";
const char* const kSetDouble = "SET_DOUBLE";
const char* const kSetInteger = "SET_INTEGER";
const char* const kSetColor = "SET_COLOR";
const char* const kSetDoubleTable = "SET_DOUBLE_TABLE";
const char* const kSetString = "SET_STRING";

// Guards logHook, which all clients in the process share and which may be replaced while another
// thread is logging.
std::mutex hookMutex;
std::function<void(const std::string&)> logHook;

void systemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void systemLog(const char* format, ...)
{
    // Longer messages are cut to 1023 characters, since vsnprintf ends the text within the buffer.
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::function<void(const std::string&)> hook;
    {
        // The hook is copied under the lock and called after its release, so a hook that itself
        // calls SetQuartzClientLogHook does not deadlock.
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = logHook;
    }
    if (hook)
        hook(line);
    else
        std::fprintf(stderr, "%s\n", line);
}

uint64_t getTimeStamp()
{
    // Microseconds since the epoch: 2 s and 5 µs give 2000005. The time limits in wait() are
    // compared in the same unit.
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_usec);
}

int typeCode(const std::string& word)
{
    // The position in this list is the code handed to callers, counted from 1: FLOAT stands at 2
    // and gives 3. Reordering the words would change what getVariableType returns.
    static const char* const kWords[] = {"BOOLEAN", "INDEX", "FLOAT", "STRING", "COLOR", "IMAGE", "STRUCT"};
    for (int i = 0; i < 7; ++i)
        if (word == kWords[i])
            return i + 1;
    // 0 marks a word not in the list; getVariableType also returns it for a name it does not find.
    return 0;
}

// Keeps the calling thread's current context and makes `context` current until the scope ends.
class ContextScope
{
public:
    explicit ContextScope(PlatformGL::GLContext* context) : previous_(PlatformGL::GLContext::GetCurrent())
    {
        // Stays false when the context was current already or could not be made current, so the
        // destructor undoes just a switch that took place.
        switched_ = context && context != previous_ && context->MakeCurrent();
    }
    ~ContextScope()
    {
        if (!switched_)
            return;
        // With no context current before, the thread is left without one again.
        if (previous_)
            previous_->MakeCurrent();
        else
            PlatformGL::GLContext::ClearCurrent();
    }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    PlatformGL::GLContext* previous_;
    bool switched_ = false;
};
} // namespace

void SetQuartzClientLogHook(std::function<void(const std::string&)> hook)
{
    std::lock_guard<std::mutex> lock(hookMutex);
    logHook = std::move(hook);
}

ZelVididiVozent::ZelVididiVozent() = default;

ZelVididiVozent::~ZelVididiVozent()
{
    // Deleting textures and framebuffers needs their context current. Being declared first, the
    // scope ends last and gives the caller's context back after all the GL work.
    ContextScope scope(cgl_framebuffer_ctx_);
    if (quartz_task_ && quartz_task_->isRunning())
        sendCommand("#EXIT");
    // The helper has to be gone before the surfaces are released and the stale ones removed below,
    // as it may still be drawing into them until then.
    quartz_task_.reset(); // stops the helper and reaps it
    for (_ClientQueueItem& slot : incoming_io_surfaces_queue_)
    {
        // The slots point into mappings_ without owning anything, so they are emptied before
        // mappings_ is cleared.
        slot.latest_surface_ref_ = nullptr;
        slot.latest_surface_id_ = 0;
        if (slot.output_surface_texture_ && cgl_framebuffer_ctx_)
            glDeleteTextures(1, &slot.output_surface_texture_);
    }
    if (input_read_frame_buffer_ && cgl_framebuffer_ctx_)
        glDeleteFramebuffers(1, &input_read_frame_buffer_);
    mappings_.clear();
    input_ioSurface_.reset();
    input_ioSurface_id_ = 0;
    // A helper that was killed leaves its surfaces behind.
    SharedSurface::RemoveStaleSurfaces();
}

// Names, paths and strings travel as hex, because a '#' or a line end inside them would split the
// message. "A#" becomes "4123".
std::string ZelVididiVozent::toHex(const std::string& text)
{
    std::string hex;
    char pair[3];
    // The unsigned type matters: a byte such as 0xC3 held in a signed char would widen to a
    // negative int and print as FFFFFFC3, of which the buffer would keep the wrong digits.
    for (unsigned char c : text)
    {
        std::snprintf(pair, sizeof pair, "%02X", c);
        hex += pair;
    }
    return hex;
}

std::string ZelVididiVozent::stringFromHex(const std::string& hex)
{
    std::string bytes;
    // Takes two digits at a time and drops an odd last one, as in a reply cut short: "417" gives
    // "A".
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
    {
        char pair[3] = {hex[i], hex[i + 1], 0};
        bytes += static_cast<char>(std::strtol(pair, nullptr, 16));
    }
    return bytes;
}

std::string ZelVididiVozent::renderCommand(double time, uint32_t inputSurface, uint32_t frame)
{
    char command[128];
    // The time is padded to nine characters with three decimals: time 12.5, surface 7 and frame 3
    // give "#RNDR#00012.500#7#3#". The frame goes out as an int because the reply's frame is
    // parsed and compared as one.
    std::snprintf(command, sizeof command, "#%s#%09.3lf#%u#%d#", kRender, time, inputSurface,
                  static_cast<int>(frame));
    return command;
}

// The name must be in hex already. With name "41" and the values 0.5 and 1 the result is
// "#SET_DOUBLE_TABLE#41#2#0.500000#1.000000#"; a count of 0 sends no values.
std::string ZelVididiVozent::tableCommand(const std::string& hexName, const double* values, int count)
{
    char head[64];
    std::snprintf(head, sizeof head, "#%d#", count);
    std::string command = std::string("#") + kSetDoubleTable + "#" + hexName + head;
    for (int i = 0; i < count; ++i)
    {
        char value[64];
        std::snprintf(value, sizeof value, "%lf#", values[i]);
        command += value;
    }
    return command;
}

// Keeps the last part of the path as the name for log messages ("/a/b.qtz" gives "b.qtz") and
// empties the property table. Without that, the cached answers about the former composition would
// be returned for the new one.
void ZelVididiVozent::forgetComposition(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::snprintf(composition_name_, sizeof composition_name_, "%s",
                  (slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
    num_properties_ = 0;
    properties_ = {};
}

void ZelVididiVozent::sendLoad(const std::string& path, int width, int height)
{
    // What the helper logs about this composition comes after what its log holds now.
    struct stat status
    {
    };
    // Must be taken before the command is sent, or a fast helper could log its failure ahead of
    // the offset and reportLoadFailure would miss it. A log that does not exist yet counts from 0.
    errorLogOffset_ = !errorLog_.empty() && stat(errorLog_.c_str(), &status) == 0 ? status.st_size : 0;
    loadedPath_ = path;
    loadChecked_ = false;
    loadFailed_ = false;
    char size[96];
    // For 640 by 480 and the path "/a" the whole command is "#WIDTH#640#HEIGHT#480#LOAD#2F61#".
    std::snprintf(size, sizeof size, "#WIDTH#%zu#HEIGHT#%zu#LOAD#", static_cast<size_t>(width),
                  static_cast<size_t>(height));
    sendCommand(size + toHex(path) + "#");
}

// Reuses the running helper: the ring, the frame counter and the input surface stay as they are.
// True means the command was issued, not that the composition could be loaded; that shows after a
// later reply.
bool ZelVididiVozent::loadAnother(const std::string& path, int width, int height)
{
    if (!IsRunning())
        return false;
    forgetComposition(path);
    sendLoad(path, width, height);
    return true;
}

bool ZelVididiVozent::load(const std::string& path, int width, int height, int stackSize,
                           const std::string& executable, const std::string& errorLog)
{
    forgetComposition(path);
    // Held between 1 and 3, so 5 becomes 3 and 0 becomes 1. The lower bound matters because the
    // ring index is taken modulo this number.
    incoming_queue_size_ = stackSize > 3 ? 3 : (stackSize < 1 ? 1 : stackSize);
    latest_queue_item_ = 0;
    input_surface_width_ = static_cast<uint32_t>(width);
    input_surface_height_ = static_cast<uint32_t>(height);
    // A width of 0 means no output surface is known yet; setSurface fills in both from the first
    // one it can map.
    output_surface_width_ = output_surface_height_ = 0;
    frame_counter_ = 1;
    startProcess(executable, errorLog);
    if (!quartz_task_)
        return false;
    char command[64];
    std::snprintf(command, sizeof command, "#%s#%d#", kSetParent, static_cast<int>(getpid()));
    sendCommand(command);
    sendLoad(path, width, height);
    return true;
}

void ZelVididiVozent::startProcess(const std::string& executable, const std::string& errorLog)
{
    errorLog_ = errorLog;
    // The task reports back to this object through a plain pointer, so it must not outlive it;
    // keeping it in quartz_task_ ensures that.
    auto task =
        std::make_unique<TaskWrapper>(this, std::vector<std::string>{executable, "-g", "-i"}, errorLog);
    if (!task->startProcess())
    {
        systemLog("Quartz Client %s cannot start %s", composition_name_, executable.c_str());
        return;
    }
    // Stored after a successful start, so a failed one leaves quartz_task_ as it was for load() to
    // test.
    quartz_task_ = std::move(task);
}

void ZelVididiVozent::sendCommand(const std::string& command)
{
    // A command to a helper that has ended is dropped without a word. Callers that need an answer
    // find out in wait().
    if (quartz_task_ && quartz_task_->isRunning())
        quartz_task_->sendToProcess(command);
}

bool ZelVididiVozent::IsRunning()
{
    return quartz_task_ && quartz_task_->isRunning();
}

// Runs at the end of a successful wait(), when some reply has come, and searches the log once per
// load. It starts at the offset noted by sendLoad, so messages about earlier compositions are not
// taken for this one.
void ZelVididiVozent::reportLoadFailure()
{
    // The helper answers nothing but surface ids; why a composition shows nothing is in its log,
    // written before any answer to a command after "LOAD".
    if (loadChecked_ || !quartz_task_)
        return;
    loadChecked_ = true;
    std::ifstream log(errorLog_, std::ios::binary);
    if (!log || !log.seekg(errorLogOffset_))
        return;
    // The process id keeps apart the messages of several helpers that append to the same log.
    const std::string mark = "Compohost[" + std::to_string(quartz_task_->processIdentifier()) +
                             "] cannot load the composition " + loadedPath_ + ": ";
    for (std::string line; std::getline(log, line);)
    {
        const size_t at = line.find(mark);
        if (at == std::string::npos)
            continue;
        const std::string reason = line.substr(at + mark.size());
        // Set before the check for repeats, so each client knows of its own failure even when the
        // message has been logged for another.
        loadFailed_ = true;
        // Once per composition and reason in the program's life: every use starts a helper that
        // fails the same way.
        {
            // Static, thus shared by all clients, which may run on different threads; hence the
            // lock of its own.
            static std::mutex reportedMutex;
            static std::set<std::string> reported;
            std::lock_guard<std::mutex> lock(reportedMutex);
            // getline leaves no line end in the reason, so the '\n' parts path and reason without
            // doubt in the key.
            if (!reported.insert(loadedPath_ + '\n' + reason).second)
                return;
        }
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Composition %ls cannot be used: %ls",
                       StringService::Convert(std::string(composition_name_)).c_str(),
                       StringService::Convert(reason).c_str());
        return;
    }
}

void ZelVididiVozent::helperGone()
{
    if (goneLogged_)
        return;
    goneLogged_ = true;
    // Its output ends a moment before the system has its status.
    for (int i = 0; i < 20 && quartz_task_ && quartz_task_->exitStatus() < 0; ++i)
    {
        // Called for its effect: it lets the task notice the end and reap the child, which is what
        // gives exitStatus() a value. The loop sleeps at most 20 times 1 ms, and a status still
        // missing is logged as -1.
        quartz_task_->isRunning();
        usleep(1000);
    }
    const int status = quartz_task_ ? quartz_task_->exitStatus() : -1;
    // A status above 128 stands for a signal: 137 is logged as signal 9.
    if (status > 128)
        systemLog("%s Compohost has ended (signal %d)", composition_name_, status - 128);
    else
        systemLog("%s Compohost has ended (status %d)", composition_name_, status);
}

void ZelVididiVozent::appendOutput(const char* data, size_t size)
{
    // A read may end in the middle of a line, so the bytes are collected here and an unfinished
    // line waits for the next call.
    replies_.append(data, size);
    // Each line is read by itself: one the helper cut at its length (no line end) must not take
    // the fields of the reply after it.
    size_t start = 0;
    for (;;)
    {
        const size_t end = replies_.find('\n', start);
        // The length counts the line end when there is one. A line of exactly kMaxReplyLine
        // including its end is whole; the same length without an end is taken as cut and processed
        // at once.
        const size_t length = end == std::string::npos ? replies_.size() - start : end + 1 - start;
        if (length > kMaxReplyLine || (end == std::string::npos && length == kMaxReplyLine))
        {
            processCommand(replies_.substr(start, kMaxReplyLine));
            start += kMaxReplyLine;
        }
        else if (end != std::string::npos)
        {
            processCommand(replies_.substr(start, length));
            start = end + 1;
        }
        else
            break;
    }
    // What was processed goes in one step after the loop; erasing inside it would shift the text
    // under start.
    replies_.erase(0, start);
}

// Returns null once the table is full, and callers then drop the reply. The word is a key that may
// occur more than once: each input variable has its own INPUT_VAR entry, told apart by int_value_.
ZelVididiVozent::_QuartzProperties* ZelVididiVozent::addProperty(const char* word)
{
    if (num_properties_ >= kMaxProperties)
        return nullptr;
    _QuartzProperties& entry = properties_[static_cast<size_t>(num_properties_++)];
    entry = _QuartzProperties{};
    std::snprintf(entry.name_, sizeof entry.name_, "%s", word);
    return &entry;
}

const ZelVididiVozent::_QuartzProperties* ZelVididiVozent::findProperty(const char* word) const
{
    for (int i = 0; i < num_properties_; ++i)
        if (std::strcmp(properties_[static_cast<size_t>(i)].name_, word) == 0)
            return &properties_[static_cast<size_t>(i)];
    return nullptr;
}

// For INPUT_VAR entries int_value_ holds the variable's index rather than a value, which is why
// findProperty cannot find a given one.
const ZelVididiVozent::_QuartzProperties* ZelVididiVozent::findVariable(int index) const
{
    for (int i = 0; i < num_properties_; ++i)
    {
        const _QuartzProperties& entry = properties_[static_cast<size_t>(i)];
        if (std::strcmp(entry.name_, kInputVar) == 0 && entry.int_value_ == index)
            return &entry;
    }
    return nullptr;
}

void ZelVididiVozent::processCommand(const std::string& text)
{
    // Splitting keeps empty fields. "#HAS_INPUT#1#\n" gives "", "HAS_INPUT", "1" and "\n", so the
    // word sits at 1 and its value at 2.
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '#')
        {
            fields.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    const size_t n = fields.size();
    auto number = [](const std::string& field)
    { return static_cast<int>(std::strtol(field.c_str(), nullptr, 10)); };
    for (size_t i = 0; i < n; ++i)
    {
        // A description cut short has come all the same: the wait for all of them is over.
        if (fields[i] == kInputVar && i + 5 >= n)
            ++input_var_replies_;
        if (fields[i] == kInputVar && i + 5 < n)
        {
            ++input_var_replies_;
            const int index = number(fields[i + 1]);
            // A description sent again for the same index overwrites its entry instead of using up
            // another place.
            _QuartzProperties* entry = const_cast<_QuartzProperties*>(findVariable(index));
            if (!entry)
                entry = addProperty(kInputVar);
            if (entry)
            {
                entry->int_value_ = index;
                // Fields after the word: index, name in hex, type word, minimum, maximum.
                std::snprintf(entry->str_value_, sizeof entry->str_value_, "%s",
                              stringFromHex(fields[i + 2]).c_str());
                entry->type_ = typeCode(fields[i + 3]);
                entry->minimum_ = std::strtod(fields[i + 4].c_str(), nullptr);
                entry->maximum_ = std::strtod(fields[i + 5].c_str(), nullptr);
            }
            // Skips the fields just used, so that none of them is taken for a reply word.
            i += 5;
        }
        if (i < n && fields[i] == kRender && i + 2 < n)
        {
            setSurface(static_cast<uint32_t>(std::strtoul(fields[i + 1].c_str(), nullptr, 10)),
                       number(fields[i + 2]));
            i += 2;
        }
        if (i < n && (fields[i] == kHasInput || fields[i] == kNumInputs) && i + 1 < n)
        {
            const char* word = fields[i] == kHasInput ? kHasInput : kNumInputs;
            _QuartzProperties* entry = const_cast<_QuartzProperties*>(findProperty(word));
            if (!entry)
                entry = addProperty(word);
            if (entry)
                entry->int_value_ = number(fields[i + 1]);
            i += 1;
        }
    }
}

// Maps each surface id once and keeps it for later frames. The returned pointer belongs to
// mappings_ and ends with its entry; growth of the vector does not move the surface, as the
// entries are unique_ptrs.
SharedSurface::Surface* ZelVididiVozent::mapping(uint32_t id)
{
    for (const auto& surface : mappings_)
        if (surface->GetID() == id)
            return surface.get();
    std::unique_ptr<SharedSurface::Surface> surface = SharedSurface::Surface::Lookup(id);
    if (!surface)
        return nullptr;
    // More surfaces than a helper makes: the oldest that no slot shows goes.
    if (mappings_.size() >= 8)
        for (auto it = mappings_.begin(); it != mappings_.end(); ++it)
        {
            bool shown = false;
            for (const _ClientQueueItem& slot : incoming_io_surfaces_queue_)
                shown = shown || slot.latest_surface_ref_ == it->get();
            if (!shown)
            {
                mappings_.erase(it);
                break;
            }
        }
    mappings_.push_back(std::move(surface));
    return mappings_.back().get();
}

void ZelVididiVozent::setSurface(uint32_t id, int frame)
{
    // Answered, if without a frame: the wait for it is over, the ring keeps what it had.
    answered_frame_ = frame;
    if (id == 0)
        return;
    // Advances before storing, so the counter names the newest slot and readers use it as it is.
    // With a ring of 3, counting from 0, surfaces land in slots 1, 2, 0, 1.
    ++latest_queue_item_;
    _ClientQueueItem& slot =
        incoming_io_surfaces_queue_[static_cast<size_t>(latest_queue_item_ % incoming_queue_size_)];
    slot.latest_surface_id_ = id;
    slot.frame_num_ = frame;
    // May be null when the surface cannot be mapped. The id is stored all the same and ends the
    // wait, while the getters return nothing for this slot.
    slot.latest_surface_ref_ = mapping(id);
    if (output_surface_width_ == 0 && slot.latest_surface_ref_)
    {
        output_surface_width_ = static_cast<uint32_t>(slot.latest_surface_ref_->GetWidth());
        output_surface_height_ = static_cast<uint32_t>(slot.latest_surface_ref_->GetHeight());
    }
}

// Waits for one of two things: with a word, for its property (count below 0) or for count entries
// of it; with a null word, for the answer to the given frame. False means a timeout or a helper
// that has gone.
bool ZelVididiVozent::wait(const char* word, int frame, int count)
{
    const uint64_t start = getTimeStamp();
    const long limit = word && std::strcmp(word, kHasInput) == 0 ? kHasInputTimeout : kReplyTimeout;
    auto satisfied = [&]
    {
        if (word)
        {
            if (count < 0)
                return findProperty(word) != nullptr;
            int found = 0;
            for (int i = 0; i < num_properties_; ++i)
                found += std::strcmp(properties_[static_cast<size_t>(i)].name_, word) == 0;
            // Descriptions beyond the table's room arrive all the same.
            return found == count || (std::strcmp(word, kInputVar) == 0 && input_var_replies_ >= count);
        }
        // answered_frame_ remembers just the last answer. When one read brings several, the frame
        // asked for is still found in the ring below.
        if (answered_frame_ == frame)
            return true;
        for (int i = 0; i < incoming_queue_size_; ++i)
            if (incoming_io_surfaces_queue_[static_cast<size_t>(i)].frame_num_ == frame &&
                incoming_io_surfaces_queue_[static_cast<size_t>(i)].latest_surface_id_ != 0)
                return true;
        return false;
    };
    uint64_t elapsed = 0;
    // Tested before the first read, so a reply that has already arrived costs no waiting.
    while (!satisfied())
    {
        elapsed = getTimeStamp() - start;
        if (elapsed >= static_cast<uint64_t>(limit))
        {
            if (word)
                systemLog("%s Time out %lld waiting for %s", composition_name_,
                          static_cast<long long>(elapsed), word);
            else
                systemLog("%s Time out %lld waiting for input frame %d", composition_name_,
                          static_cast<long long>(elapsed), frame);
            return false;
        }
        // Each read gets what is left of the limit: of 5000 µs with 2000 gone, 3000. Replies can
        // come in pieces, and giving the full limit each time would let the wait grow without
        // bound.
        if (!quartz_task_ ||
            !quartz_task_->readTaskOutput(static_cast<long>(limit - static_cast<long>(elapsed))))
        {
            // A helper that has gone answers nothing more: the wait ends now.
            if (!satisfied())
            {
                helperGone();
                return false;
            }
        }
    }
    reportLoadFailure();
    return true;
}

int ZelVididiVozent::sendCommandIfNeededAndWait(const char* command, const char* word)
{
    // An answer in the table is reused until another load clears it. A timeout leaves no entry, so
    // the next call asks and waits again; the 0 returned then looks the same as an answer of 0.
    if (!findProperty(word))
    {
        char text[64];
        std::snprintf(text, sizeof text, "#%s#", command);
        sendCommand(text);
        wait(word, -1, -1);
    }
    const _QuartzProperties* entry = findProperty(word);
    return entry ? entry->int_value_ : 0;
}

int ZelVididiVozent::hasInput()
{
    return sendCommandIfNeededAndWait(kHasInput, kHasInput);
}

int ZelVididiVozent::getNumberInputVariables()
{
    const bool asked = findProperty(kNumInputs) != nullptr;
    // Reset before asking, since the descriptions can arrive in the same read as the count and
    // would otherwise be lost from the tally.
    if (!asked)
        input_var_replies_ = 0;
    const int count = sendCommandIfNeededAndWait(kNumInputs, kNumInputs);
    // The wait for the descriptions follows just the first successful count; later calls return
    // from the table at once.
    if (!asked && count > 0)
        wait(kInputVar, -1, count);
    return count;
}

// Sends one frame request and blocks until it is answered or the limit is reached. An input id of
// 0 is sent when there is no input surface.
void ZelVididiVozent::Render(double time)
{
    const uint64_t start = getTimeStamp();
    sendCommand(renderCommand(time, input_ioSurface_id_, frame_counter_));
    wait(nullptr, static_cast<int>(frame_counter_), -1);
    // Goes up after a timeout too, so a late answer to the old frame does not pass for the next
    // one.
    ++frame_counter_;
    last_render_time_ = getTimeStamp() - start;
}

// The pointer leads into the property table, so it is good until the next load clears that table.
// Null for an index without a description.
const char* ZelVididiVozent::getVariableName(int index) const
{
    const _QuartzProperties* entry = findVariable(index);
    return entry ? entry->str_value_ : nullptr;
}

// Looks in the table without asking the helper: until getNumberInputVariables has fetched the
// descriptions, the answer is 0. The type and range lookups below depend on it in the same way.
int ZelVididiVozent::hasInput(const char* name) const
{
    if (!name)
        return 0;
    for (int i = 0; i < num_properties_; ++i)
    {
        const _QuartzProperties& entry = properties_[static_cast<size_t>(i)];
        if (std::strcmp(entry.name_, kInputVar) == 0 && std::strcmp(entry.str_value_, name) == 0)
            return 1;
    }
    return 0;
}

int ZelVididiVozent::getVariableType(const char* name) const
{
    for (int i = 0; name && i < num_properties_; ++i)
    {
        const _QuartzProperties& entry = properties_[static_cast<size_t>(i)];
        if (std::strcmp(entry.name_, kInputVar) == 0 && std::strcmp(entry.str_value_, name) == 0)
            return entry.type_;
    }
    return 0;
}

double ZelVididiVozent::getVariableMinimumValue(const char* name) const
{
    for (int i = 0; name && i < num_properties_; ++i)
    {
        const _QuartzProperties& entry = properties_[static_cast<size_t>(i)];
        if (std::strcmp(entry.name_, kInputVar) == 0 && std::strcmp(entry.str_value_, name) == 0)
            return entry.minimum_;
    }
    // An unknown name gives 0.0 as well, so this result alone does not prove that the variable
    // exists.
    return 0.0;
}

double ZelVididiVozent::getVariableMaximumValue(const char* name) const
{
    for (int i = 0; name && i < num_properties_; ++i)
    {
        const _QuartzProperties& entry = properties_[static_cast<size_t>(i)];
        if (std::strcmp(entry.name_, kInputVar) == 0 && std::strcmp(entry.str_value_, name) == 0)
            return entry.maximum_;
    }
    return 0.0;
}

void ZelVididiVozent::setDoubleValue(const char* name, double value)
{
    char number[64];
    // %lf keeps six decimals: 0.1234567 is sent as 0.123457, and 0.0000004 as 0.000000.
    std::snprintf(number, sizeof number, "#%lf#", value);
    sendCommand(std::string("#") + kSetDouble + "#" + toHex(name ? name : "") + number);
}

void ZelVididiVozent::setIntegerValue(const char* name, int value)
{
    // A null name is sent as an empty field: the value 5 then gives "#SET_INTEGER##5#".
    char number[32];
    std::snprintf(number, sizeof number, "#%d#", value);
    sendCommand(std::string("#") + kSetInteger + "#" + toHex(name ? name : "") + number);
}

void ZelVididiVozent::setColorValue(const char* name, double red, double green, double blue)
{
    char numbers[128];
    // Red, green and blue follow the name in this order: 1, 0.5 and 0 are sent as
    // "#1.000000#0.500000#0.000000#".
    std::snprintf(numbers, sizeof numbers, "#%lf#%lf#%lf#", red, green, blue);
    sendCommand(std::string("#") + kSetColor + "#" + toHex(name ? name : "") + numbers);
}

void ZelVididiVozent::setDoubleValues(const char* name, const double* values, int count)
{
    sendCommand(tableCommand(toHex(name ? name : ""), values, count));
}

void ZelVididiVozent::setStringValue(const char* name, const char* value)
{
    // The value is put in hex like the name, since free text may hold the separator. A null value
    // is sent the same as an empty one.
    sendCommand(std::string("#") + kSetString + "#" + toHex(name ? name : "") + "#" +
                toHex(value ? value : "") + "#");
}

bool ZelVididiVozent::initGL(PlatformGL::GLContext* context)
{
    // The first context given, or else the current one, is kept for good; later calls may pass
    // another without effect. It is not owned and must still exist when the destructor deletes the
    // GL objects.
    if (!cgl_framebuffer_ctx_)
    {
        if (!context)
            context = PlatformGL::GLContext::GetCurrent();
        if (!context)
        {
            systemLog("Quartz Client %s error %d - %s", composition_name_, -1, "initGL: no context");
            return false;
        }
        cgl_engine_ctx_ = context;
        cgl_framebuffer_ctx_ = context;
    }
    // Slot 0 stands for the whole ring: once it has a texture, no more are made.
    if (incoming_io_surfaces_queue_[0].output_surface_texture_ == 0)
    {
        ContextScope scope(cgl_framebuffer_ctx_);
        for (int i = 0; i < incoming_queue_size_; ++i)
        {
            unsigned& name = incoming_io_surfaces_queue_[static_cast<size_t>(i)].output_surface_texture_;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    }
    return true;
}

// Needs a current context, which both callers set up first. A surface of the same size is used
// again with its id; another size replaces it, and the next Render sends the new id.
bool ZelVididiVozent::initInputIOSurfaceTexture(int width, int height)
{
    if (input_ioSurface_ && input_ioSurface_->GetWidth() == width && input_ioSurface_->GetHeight() == height)
        return true;
    input_ioSurface_ = SharedSurface::Surface::Create(width, height);
    if (!input_ioSurface_)
    {
        systemLog("Error creating Input IO surface of %lu %lu ...", static_cast<unsigned long>(width),
                  static_cast<unsigned long>(height));
        // With the id at 0, Render does not name a surface that has just been released.
        input_ioSurface_id_ = 0;
        return false;
    }
    input_ioSurface_id_ = input_ioSurface_->GetID();
    if (!input_read_frame_buffer_)
        glGenFramebuffers(1, &input_read_frame_buffer_);
    return true;
}

void ZelVididiVozent::SetInputTexture(PlatformGL::GLContext* context, unsigned texture, int width, int height,
                                      bool invert)
{
    if (!initGL(context) || width < 1 || height < 1)
        return;
    ContextScope scope(cgl_framebuffer_ctx_);
    input_surface_width_ = static_cast<uint32_t>(width);
    input_surface_height_ = static_cast<uint32_t>(height);
    if (!initInputIOSurfaceTexture(width, height))
        return;
    // The read framebuffer binding belongs to the caller's state and is put back at the end.
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, input_read_frame_buffer_);
    // Names made for 2D textures attach as such; the others are rectangle textures.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        // Clears the error that the failed attachment as a 2D texture may have raised.
        glGetError();
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE, texture, 0);
    }
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        uint8_t* pixels = input_ioSurface_->GetBaseAddress();
        const int stride = input_ioSurface_->GetBytesPerRow();
        // The row length counts pixels, and BGRA has 4 bytes in each, so a stride of 2560 bytes
        // gives 640. It keeps the rows in step when the surface pads them.
        glPixelStorei(GL_PACK_ROW_LENGTH, stride / 4);
        // Returns when the pixels are in the shared memory, so a render command sent afterwards
        // finds the picture complete.
        glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        // Surfaces hold the bottom row first: a texture stored top first is turned over.
        if (!invert)
        {
            std::vector<uint8_t> row(static_cast<size_t>(stride));
            // Swaps rows from the outside in: with height 5 these are 0 with 4 and 1 with 3, and
            // the middle row 2 stays.
            for (int y = 0; y < height / 2; ++y)
            {
                uint8_t* a = pixels + static_cast<size_t>(y) * stride;
                uint8_t* b = pixels + static_cast<size_t>(height - 1 - y) * stride;
                std::memcpy(row.data(), a, row.size());
                std::memcpy(a, b, row.size());
                std::memcpy(b, row.data(), row.size());
            }
        }
    }
    // Detached so that the framebuffer, which is kept for the next call, holds no reference to the
    // caller's texture.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    glGetError();
}

void ZelVididiVozent::SetInputFrameBuffer(PlatformGL::GLContext* context, unsigned frameBuffer)
{
    if (!initGL(context))
        return;
    ContextScope scope(cgl_framebuffer_ctx_);
    // The size is not passed in: it is the one given to load() or to the last SetInputTexture.
    const int width = static_cast<int>(input_surface_width_),
              height = static_cast<int>(input_surface_height_);
    if (width < 1 || height < 1 || !initInputIOSurfaceTexture(width, height))
        return;
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ROW_LENGTH, input_ioSurface_->GetBytesPerRow() / 4);
    // glReadPixels delivers the bottom row first, which is the order surfaces use, so no turning
    // over is needed here.
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, input_ioSurface_->GetBaseAddress());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    glGetError();
}

unsigned ZelVididiVozent::GetSurfaceTexture(PlatformGL::GLContext* context)
{
    if (!initGL(context))
        return 0;
    _ClientQueueItem& slot =
        incoming_io_surfaces_queue_[static_cast<size_t>(latest_queue_item_ % incoming_queue_size_)];
    if (!slot.output_surface_texture_ || !slot.latest_surface_ref_ || output_surface_width_ == 0)
        return 0;
    // Both must match: the id alone is not enough, as the same surface can come back holding a
    // newer frame. Asking again for an unchanged frame costs no upload.
    if (slot.uploaded_surface_id_ == slot.latest_surface_id_ && slot.uploaded_frame_ == slot.frame_num_)
        return slot.output_surface_texture_;
    ContextScope scope(cgl_framebuffer_ctx_);
    const SharedSurface::Surface& surface = *slot.latest_surface_ref_;
    glBindTexture(GL_TEXTURE_2D, slot.output_surface_texture_);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, surface.GetBytesPerRow() / 4);
    // Stored as BGRA (unsized RGBA): the upload is a plain copy.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, surface.GetWidth(), surface.GetHeight(), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, surface.GetBaseAddress());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
    {
        systemLog("Quartz Client %s error %d - %s", composition_name_, static_cast<int>(error),
                  "GetSurfaceTexture glTexImage2D");
        return 0;
    }
    // Noted after a successful upload; after an error the next call tries again.
    slot.uploaded_surface_id_ = slot.latest_surface_id_;
    slot.uploaded_frame_ = slot.frame_num_;
    return slot.output_surface_texture_;
}

// Here index is a slot of the ring, not an age, and nothing is uploaded: the texture holds what
// the other overload last put there.
unsigned ZelVididiVozent::GetSurfaceTexture(PlatformGL::GLContext* context, int index)
{
    if (index < 0 || index >= incoming_queue_size_ || !initGL(context))
        return 0;
    return incoming_io_surfaces_queue_[static_cast<size_t>(index)].output_surface_texture_;
}

QuartzProcessSnapshot* ZelVididiVozent::GetSnapshot()
{
    const _ClientQueueItem& slot =
        incoming_io_surfaces_queue_[static_cast<size_t>(latest_queue_item_ % incoming_queue_size_)];
    if (!slot.latest_surface_ref_)
        return nullptr;
    // Points at the mapped surface itself, without a copy, so it is to be used before further
    // renders bring new content. Each call refills the same struct.
    snapshot_.q_data = slot.latest_surface_ref_->GetBaseAddress();
    snapshot_.q_width = slot.latest_surface_ref_->GetWidth();
    snapshot_.q_height = slot.latest_surface_ref_->GetHeight();
    snapshot_.q_rowbytes = slot.latest_surface_ref_->GetBytesPerRow();
    snapshot_.q_pixel_size = slot.latest_surface_ref_->GetBytesPerElement();
    snapshot_locked_ = true;
    return &snapshot_;
}

void ZelVididiVozent::ReleaseSnapshot(QuartzProcessSnapshot* snapshot)
{
    // A pointer from elsewhere, null or a second release is ignored.
    if (snapshot != &snapshot_ || !snapshot_locked_)
        return;
    snapshot_locked_ = false;
    snapshot_ = QuartzProcessSnapshot{};
}

void ZelVididiVozent::Exit()
{
    // Asks the helper to end without waiting for it; the destructor stops and reaps it.
    sendCommand("#EXIT");
}

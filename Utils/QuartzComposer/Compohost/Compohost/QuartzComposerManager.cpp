/*
 * Turns the bytes on standard input into commands for the composition player and writes the
 * answers to standard output. Run waits for input and hands each read to inputMessage, which joins
 * it to the bytes kept in pending_, splits the whole at "#" and lets runFields carry out the
 * complete commands. What is left unfinished goes back into pending_ for the next read. Names,
 * paths and text values travel as hex, so a "#" inside them cannot break the framing. Stopping is
 * a flag, stopped_, which the loops test, so a command in progress returns normally before Run
 * ends.
 */
#include "Compohost/QuartzComposerManager.h"

#include "Compohost/CompohostLog.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{
// These words are matched against incoming fields, and some also head the replies. "INPUT_VAR" is
// used in replies only, so argumentCount does not list it.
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

bool isEqualToCString(const std::string& field, const char* word)
{
    return field == word;
}

// strtol stops at the first character that is no digit and gives 0 when there is none: "12x" reads
// as 12 and "x" as 0. A malformed field therefore never stops the command.
int toInt(const std::string& field)
{
    return static_cast<int>(std::strtol(field.c_str(), nullptr, 10));
}

double toDouble(const std::string& field)
{
    return std::strtod(field.c_str(), nullptr);
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(const char* bytes, size_t n)
{
    size_t i = 0;
    while (i < n)
    {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t extra = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF)
        {
            extra = 2;
            // E0 followed by 80 to 9F would be an overlong form, and ED followed by A0 to BF a
            // surrogate, so E0 80 80 and ED A0 80 both fail here.
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            extra = 3;
            // The same for four bytes: F0 needs at least 90, and F4 at most 8F, since F4 90 80 80
            // would be U+110000.
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        }
        else
            return false;
        // n - i counts the lead byte too, so a character cut at the end fails: E2 82 leaves 2
        // bytes where extra is 2. This also keeps the loop below within the buffer.
        if (n - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (k == 1 ? (next < low || next > high) : (next >> 6) != 2)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

// Argument fields a word takes, or -1 when the field is no command word. "SET_DOUBLE_TABLE"
// answers its fixed part (name and count).
int argumentCount(const std::string& word)
{
    struct Entry
    {
        const char* word;
        int arguments;
    };
    // The counts must agree with the fields runFields reads for each word, because its bounds
    // check rests on them. "SET_COLOR" has 4: the key, red, green and blue.
    static const Entry kWords[] = {{kRender, 3},    {"WIDTH", 1},     {"HEIGHT", 1},   {"LOAD", 1},
                                   {kSetParent, 1}, {kHasInput, 0},   {kNumInputs, 0}, {"EXIT", 0},
                                   {kSetDouble, 2}, {kSetInteger, 2}, {kSetColor, 4},  {kSetDoubleTable, 2},
                                   {kSetString, 2}};
    for (const Entry& entry : kWords)
        if (isEqualToCString(word, entry.word))
            return entry.arguments;
    return -1;
}

// A signal handler may do very little, so it only sets this flag, and Run tests it between waits.
volatile sig_atomic_t terminated = 0;
void onTerminate(int)
{
    terminated = 1;
}
} // namespace

QuartzComposerManager::QuartzComposerManager(int standardIn, int standardOut,
                                             CompositionPlayerFactory factory)
    : standardOut_(standardOut), standardIn_(standardIn), factory_(std::move(factory))
{
}

QuartzComposerManager::~QuartzComposerManager() = default;

std::string QuartzComposerManager::toHex(const std::string& text)
{
    static const char* const kDigits = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(text.size() * 2);
    // The unsigned type matters: with a signed char, bytes from 0x80 up would shift to negative
    // indexes. The byte pair C3 A9 becomes "C3A9".
    for (unsigned char c : text)
    {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

std::optional<std::string> QuartzComposerManager::stringFromHex(const std::string& hex)
{
    std::string bytes;
    // Takes two digits at a time and ignores an odd one at the end: "4142" gives "AB" and "414"
    // gives "A".
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
    {
        char pair[3] = {hex[i], hex[i + 1], 0};
        bytes += static_cast<char>(std::strtol(pair, nullptr, 16));
    }
    if (!isUtf8(bytes.data(), bytes.size()))
        return std::nullopt;
    return bytes;
}

void QuartzComposerManager::reply(const char* format, ...)
{
    // A line is at most 255 bytes: a longer one is cut (its last fields and line feed missing).
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf returns the length the full text would have had, not what it stored, so a 300-byte
    // line returns 300 and must be brought down to 255 before writing.
    int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    if (length > 255)
        length = 255;
    size_t written = 0;
    // write may take only part of the line, so the loop goes on from where it stopped and retries
    // when a signal interrupts it.
    while (written < static_cast<size_t>(length))
    {
        const ssize_t n = write(standardOut_, line + written, static_cast<size_t>(length) - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // Morvane has gone: nothing reads the replies any more.
            stopped_ = true;
            return;
        }
        written += static_cast<size_t>(n);
    }
}

void QuartzComposerManager::inputMessage(const char* data, size_t size)
{
    // Commands are UTF-8 text: a read that is not is dropped whole, whatever commands it seems to
    // hold. A command still waiting for its end goes with it: its end was in the dropped bytes, and
    // the next read, glued to it, would give it the next command's fields.
    if (!isUtf8(data, size))
    {
        CompohostLog("dropping a read of %zu bytes that is not UTF-8%s", size,
                     pending_.empty() ? "" : ", and the command it cut");
        pending_.clear();
        return;
    }
    pending_.append(data, size);
    // Fields end with "#"; what follows the last "#" is still arriving.
    std::vector<std::string> fields;
    // starts[k] is the offset of fields[k] in pending_, so that an unfinished command can be cut
    // out of the raw bytes again.
    std::vector<size_t> starts;
    size_t start = 0;
    for (size_t i = 0; i < pending_.size(); ++i)
        if (pending_[i] == '#')
        {
            starts.push_back(start);
            fields.push_back(pending_.substr(start, i - start));
            start = i + 1;
        }
    const std::string tail = pending_.substr(start);
    // For "#RNDR#0.5#0" the fields are "", "RNDR" and "0.5", and the tail is "0". The command at
    // index 1 lacks arguments, so stop is 1 and the text from its "#" on is kept. When "#7#"
    // arrives, it runs whole. Commands before stop have already run and must not be kept, or they
    // would run twice.
    size_t stop = runFields(fields);
    if (stopped_)
        return;
    // What is kept starts with the "#" before it, when one came: a word still knows whether it
    // was framed.
    if (stop == fields.size())
    {
        // "#EXIT" is sent without a closing "#"; the bare word, with no "#" of its own before it
        // (only the one that closed the previous command, or none), is no command.
        if (isEqualToCString(tail, "EXIT"))
        {
            pending_.clear();
            if (start > 0)
                return doStop();
            CompohostLog("dropping \"EXIT\" without its leading \"#\"");
            return;
        }
        pending_ = tail.empty() ? std::string() : pending_.substr(start - (start > 0 ? 1 : 0));
    }
    else
        pending_ = pending_.substr(starts[stop] - (starts[stop] > 0 ? 1 : 0));
    // Bounds the memory held by a command that never completes, such as a table that announces
    // more numbers than are sent.
    if (pending_.size() > kMaxPendingBytes)
    {
        CompohostLog("dropping %zu bytes that hold no complete command", pending_.size());
        pending_.clear();
    }
}

// Unlike inputMessage, the end of the text also ends a field, so "#LOAD#2F61" runs without a
// closing "#". The result of runFields is ignored: an incomplete command is simply lost, and
// pending_ is not touched.
void QuartzComposerManager::processCommand(const std::string& text)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '#')
        {
            fields.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    runFields(fields);
}

// Scans for command words and steps over anything else, including the empty fields that come from
// a leading "#" or from "##" between two commands. It stops at the first incomplete command, so
// commands run strictly in the order they were sent.
size_t QuartzComposerManager::runFields(const std::vector<std::string>& fields)
{
    const size_t n = fields.size();
    for (size_t i = 0; i < n && !stopped_; ++i)
    {
        const std::string& word = fields[i];
        const int arguments = argumentCount(word);
        if (arguments < 0)
            continue;
        // With "RNDR" at index 1 and 3 arguments, the last one is at index 4, so n must be at
        // least 5.
        if (i + static_cast<size_t>(arguments) >= n)
            return i;
        if (isEqualToCString(word, kSetDoubleTable))
        {
            const int count = toInt(fields[i + 2]);
            // The count field says how many more fields belong to the command, so the check is
            // made twice: first for the name and count, then for the numbers. At index 1 with a
            // count of 2, the last number is at index 5.
            if (count >= 1 && i + 2 + static_cast<size_t>(count) >= n)
                return i;
            std::vector<double> values;
            for (int k = 0; k < count; ++k)
                values.push_back(toDouble(fields[i + 3 + static_cast<size_t>(k)]));
            if (player_)
                player_->setInput(stringFromHex(fields[i + 1]).value_or(""), values);
            // Together with the loop's own step this passes the name, the count and the numbers. A
            // count of zero or less has no number fields, so only the fixed part is skipped.
            i += 2 + static_cast<size_t>(count >= 1 ? count : 0);
            continue;
        }
        // Null for words without arguments; the branches that use it belong to words that have at
        // least one.
        const std::string* a = arguments > 0 ? &fields[i + 1] : nullptr;
        if (isEqualToCString(word, kRender))
            renderFrame(fields[i + 1], fields[i + 2], fields[i + 3]);
        else if (isEqualToCString(word, "WIDTH"))
            width_ = static_cast<uint64_t>(std::strtoull(a->c_str(), nullptr, 10));
        else if (isEqualToCString(word, "HEIGHT"))
            height_ = static_cast<uint64_t>(std::strtoull(a->c_str(), nullptr, 10));
        else if (isEqualToCString(word, "LOAD"))
            load(*a);
        else if (isEqualToCString(word, kSetParent))
            setParent(*a);
        else if (isEqualToCString(word, kHasInput))
            hasInput();
        else if (isEqualToCString(word, kNumInputs))
            numInputs();
        else if (isEqualToCString(word, "EXIT"))
            doStop();
        else if (player_)
        {
            const std::string key = stringFromHex(*a).value_or("");
            if (isEqualToCString(word, kSetDouble))
                player_->setInput(key, toDouble(fields[i + 2]));
            else if (isEqualToCString(word, kSetInteger))
                player_->setInput(key, static_cast<double>(toInt(fields[i + 2])));
            else if (isEqualToCString(word, kSetColor))
                player_->setInputColor(key, toDouble(fields[i + 2]), toDouble(fields[i + 3]),
                                       toDouble(fields[i + 4]), 1.0);
            else if (isEqualToCString(word, kSetString))
            {
                // Text that does not decode is still passed on as a null pointer, so the player
                // can report it, but track information that does not decode is left out.
                const std::optional<std::string> value = stringFromHex(fields[i + 2]);
                if (key == "_protocolInput_TrackInfo")
                {
                    if (value)
                        player_->setInputDictionary(key, *value);
                }
                else
                    player_->setInput(key, value ? &*value : nullptr);
            }
        }
        // Skipping the arguments keeps a value that happens to spell a command word from being
        // run. It also happens when there is no player, so settings sent before "LOAD" are
        // consumed without effect.
        i += static_cast<size_t>(arguments);
    }
    return n;
}

// Remembers the real parent at this moment as well as the named one; testParentIsAlive compares
// them later to notice a change.
void QuartzComposerManager::setParent(const std::string& field)
{
    parent_pid_ = toInt(field);
    parent_seen_as_ = static_cast<int>(getppid());
}

// Uses the size known now, so "WIDTH" and "HEIGHT" must come before "LOAD"; sent later, they wait
// for the next one.
void QuartzComposerManager::load(const std::string& hexPath)
{
    const std::string path = stringFromHex(hexPath).value_or("");
    CompohostLog("Load %lu %lu %s", static_cast<unsigned long>(width_), static_cast<unsigned long>(height_),
                 path.c_str());
    // The old player goes first: its surfaces and context are not needed any more.
    player_.reset();
    player_ = factory_ ? factory_(path, width_, height_) : nullptr;
}

// Answers each request, even without a player, when the surface id is 0: "#RNDR#0.5#0#7#" then
// gets "#RNDR#0#7#". The frame number is only echoed, which lets the client match the answer to
// its request.
void QuartzComposerManager::renderFrame(const std::string& time, const std::string& input,
                                        const std::string& frame)
{
    uint32_t surface = 0;
    if (player_)
    {
        const double t = toDouble(time);
        const auto id = static_cast<uint32_t>(std::strtoul(input.c_str(), nullptr, 10));
        // An id of 0 means no input image. The image has to be set before the render that uses it,
        // and the surface id read after it.
        if (id != 0)
            player_->setInputImage(id);
        player_->renderForTime(t);
        surface = player_->currentSurfaceID();
    }
    reply("#%s#%lu#%d#\n", kRender, static_cast<unsigned long>(surface), toInt(frame));
}

// Without a player nothing is sent back, unlike for "RNDR".
void QuartzComposerManager::hasInput()
{
    if (player_)
        reply("#%s#%d#\n", kHasInput, player_->hasInput());
}

// Sends the count first and then one line for each input, so the reader knows how many lines
// follow.
void QuartzComposerManager::numInputs()
{
    if (!player_)
        return;
    const int count = player_->numInputs();
    reply("#%s#%d#\n", kNumInputs, count);
    for (int index = 0; index < count && !stopped_; ++index)
    {
        // Cleared for each input because the player leaves the name untouched when it cannot
        // report it; old text would otherwise be sent again.
        char name[256] = {}, type[256] = {}, minimum[256] = {}, maximum[256] = {};
        player_->getInputNameAndType(index, name, type, minimum, maximum, 256);
        const std::string hex = toHex(name);
        // The name holds at most 255 bytes, which makes 510 hex digits and a terminator, so it
        // fits the 512-byte buffer.
        std::snprintf(hex_string_buffer_, sizeof hex_string_buffer_, "%s", hex.c_str());
        reply("#%s#%d#%s#%s#%s#%s#\n", kInputVar, index, hex_string_buffer_, type, minimum, maximum);
    }
}

void QuartzComposerManager::doStop()
{
    stopped_ = true;
}

bool QuartzComposerManager::testParentIsAlive() const
{
    if (parent_pid_ == 0)
        return true;
    // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH counts as gone:
    // a refusal for lack of permission still means it is there.
    if (kill(parent_pid_, 0) != 0 && errno == ESRCH)
        return false;
    // The parent's id may already name another process: a new parent (the system's reaper) says so.
    return parent_seen_as_ == 0 || parent_seen_as_ != parent_pid_ ||
           static_cast<int>(getppid()) == parent_pid_;
}

// A single poll loop serves both input and the parent check. It ends on a stop, a signal, a lost
// parent, the end of input or a failed poll, and the result is the same for all of them.
int QuartzComposerManager::Run()
{
    struct sigaction action
    {
    };
    action.sa_handler = onTerminate;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // Without this, writing to a closed pipe would kill the process; now write fails and reply
    // sets stopped_.
    signal(SIGPIPE, SIG_IGN);
    // The monotonic clock is not moved by changes to the system time, so the 2-second check keeps
    // its pace.
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    next.tv_sec += 2;
    std::vector<char> buffer(64 * 1024);
    while (!stopped_ && !terminated)
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Milliseconds left until the next check; a negative nanosecond part corrects the seconds:
        // from 10.25 s to 12 s is 2000 - 250 = 1750.
        long wait = (next.tv_sec - now.tv_sec) * 1000 + (next.tv_nsec - now.tv_nsec) / 1000000;
        if (wait <= 0)
        {
            if (!testParentIsAlive())
            {
                CompohostLog("parent %d has gone", parent_pid_);
                break;
            }
            // Moves on from the planned time, not from now. As the wait is worked out afresh each
            // round, steady input cannot put the check off.
            next.tv_sec += 2;
            continue;
        }
        pollfd in{standardIn_, POLLIN, 0};
        const int ready = poll(&in, 1, static_cast<int>(wait));
        if (ready < 0)
        {
            // A signal interrupts poll, and going back to the loop condition is what makes the
            // terminated flag take effect.
            if (errno == EINTR)
                continue;
            break;
        }
        if (ready == 0)
            continue;
        // Returns whatever has arrived, up to 64 KiB, so a read may hold several commands or end
        // inside one; inputMessage handles both. A closed pipe also wakes poll, and read then
        // gives 0.
        const ssize_t got = read(standardIn_, buffer.data(), buffer.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            break; // end of input
        inputMessage(buffer.data(), static_cast<size_t>(got));
    }
    return 3;
}

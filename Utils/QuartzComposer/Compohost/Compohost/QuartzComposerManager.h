#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Compohost/CompositionPlayer.h"

// Compohost's command loop: reads "#"-framed commands from standard input, drives the one
// composition player and writes one reply line per answer on standard output.
//
// Bytes are kept across reads: a command runs only once all of its argument fields have arrived
// (each field ends with "#"; the last command, "#EXIT", may end without one, but not begin without
// its own: a bare "EXIT" is dropped). A read that is not UTF-8 is dropped whole, with the command
// it cut, if any. Main thread only.
class QuartzComposerManager
{
public:
    QuartzComposerManager(int standardIn, int standardOut, CompositionPlayerFactory factory);
    ~QuartzComposerManager();
    QuartzComposerManager(const QuartzComposerManager&) = delete;
    QuartzComposerManager& operator=(const QuartzComposerManager&) = delete;

    // Reads standard input and checks the parent every 2 s until "EXIT", the end of input or the
    // parent's end; returns the exit status, 3.
    int Run();

    // Bytes as read from standard input; runs every command they complete.
    void inputMessage(const char* data, size_t size);
    // Runs the complete commands of one text (no bytes are kept).
    void processCommand(const std::string& text);
    // False when a parent was named and has ended (or this process now has another parent).
    bool testParentIsAlive() const;
    bool IsStopped() const { return stopped_; }

    static std::string toHex(const std::string& text);
    // Pairs of hex digits read as strtol does; no text when the bytes are not UTF-8.
    static std::optional<std::string> stringFromHex(const std::string& hex);

    uint64_t GetWidth() const { return width_; }
    uint64_t GetHeight() const { return height_; }
    int GetParent() const { return parent_pid_; }
    size_t GetPendingBytes() const { return pending_.size(); }
    I_CompositionPlayer* GetPlayer() const { return player_.get(); }

    // Pending bytes beyond this without a complete command are dropped (logged).
    static constexpr size_t kMaxPendingBytes = 1u << 20;

private:
    // Runs the commands of `fields` (every one terminated); returns the index of the first field
    // of a command whose arguments are not all there, or fields.size().
    size_t runFields(const std::vector<std::string>& fields);
    void reply(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void setParent(const std::string& field);
    void load(const std::string& hexPath);
    void renderFrame(const std::string& time, const std::string& input, const std::string& frame);
    void hasInput();
    void numInputs();
    void doStop();

    int standardOut_;
    int standardIn_;
    uint64_t width_ = 512;
    uint64_t height_ = 512;
    char hex_string_buffer_[512] = {};
    int parent_pid_ = 0;
    int parent_seen_as_ = 0; // getppid() when "PARENT" arrived
    std::unique_ptr<I_CompositionPlayer> player_;
    CompositionPlayerFactory factory_;
    std::string pending_;
    bool stopped_ = false;
};

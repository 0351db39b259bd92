#pragma once

// The machine's cores shared between the video decoders open at once in the whole process (both
// movie players' decoders): eight layers each decoding with a thread per core spend their time
// switching, and every decoding thread keeps its own buffers. A decoder takes a seat while it is
// open, with the threads it decodes on.
//
// Threads: any; the counts are atomic.
class FFMPEGDecoderThreads
{
public:
    // The cores this process may run on (its affinity), at least 1.
    static int Cores();
    // Decoders seated now, in the whole process.
    static int OpenDecoders();
    // Threads of the seated decoders, in the whole process.
    static int ThreadsInUse();
    // The threads for a decoder opening now: its share of the cores among the decoders open with
    // it, and no more than the cores the others leave, within [minimum, maximum].
    static int Share(int minimum, int maximum);

    // A decoder's seat, with its threads; empty until taken, given up by Leave or the destructor.
    class Seat
    {
    public:
        Seat() = default;
        ~Seat() { Leave(); }
        Seat(const Seat&) = delete;
        Seat& operator=(const Seat&) = delete;
        void Take(int threads);
        void Leave();
        bool IsTaken() const { return threads_ > 0; }

    private:
        int threads_ = 0;
    };
};

/*
 * Decodes the movie's sound stream, converts it to 16-bit samples in the mixer's rate and channel
 * count, and writes it into a ring indexed by time. onInit opens the decoder and onStart allocates
 * the ring and arms the flags; from then on each audio trigger fills the ring, onFramePresented
 * posts the picture's clock, and addAudioSamples pulls on the mixer's side. A flush arms the flags
 * again, so that the next block places the write head and the next picture may place the read
 * head. A non-null audio_ is the mark of working sound: if the decoder or the ring cannot be had,
 * the picture plays alone.
 */
#include "Services/VisualSources/MoviePlayers/FFMPEGMoviePlayerWithAudio.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "Services/AudioMixer.h"
#include "Services/VisualSources/MoviePlayers/MovieSoundRing.h"
#include "System/StringService.h"

namespace
{
// Slack in ring frames, about 23 ms at 44100 Hz: a forward fill stops when no more room than this
// is left, and smaller gaps between blocks are closed up.
constexpr int64_t FillThreshold = 1024;
// Playing backwards, the read head starts this many frames above the picture, about 68 ms at 44100
// Hz.
constexpr int64_t BackwardLead = 3000;
// Bounds one fill, since blocks that are empty or already played also count as progress without
// using up room.
constexpr int MaxBlocksPerFill = 256;

int64_t NowMicroseconds()
{
    // The steady clock never jumps, so the difference of two readings is real elapsed time.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

FFMPEGMoviePlayerWithAudio::FFMPEGMoviePlayerWithAudio(const wchar_t* path, bool multiThreaded,
                                                       bool acceptMpeg2AndMpeg4)
    : FFMPEGMoviePlayer(path, multiThreaded, acceptMpeg2AndMpeg4)
{
}

FFMPEGMoviePlayerWithAudio::~FFMPEGMoviePlayerWithAudio()
{
    // The mixer never calls a track after stopAudioTrack returned.
    AudioMixer::Instance()->stopAudioTrack(*this);
    packets_.Clear();
    // The storage may go only after the track has stopped, because the pull reads from it.
    MovieSoundRing::Free(ring_);
}

bool FFMPEGMoviePlayerWithAudio::onInit()
{
    if (!FFMPEGMoviePlayer::onInit())
        return false;
    audioStreamIndex_ = GetAudioStream();
    // A movie without sound is a success; the index stays negative and the picture plays alone.
    if (audioStreamIndex_ < 0)
        return true;
    if (!openAudioCodec())
    {
        std::printf("Will skip audio track but play video\n");
        closeAudioCodec();
        // With -1, HasAudio reports no sound, although the movie itself opened.
        audioStreamIndex_ = -1;
        return true;
    }
    // Appended once, or a second onInit would repeat the text. 44100 Hz stereo gives " - 44.1 Khz
    // 2 Channels" after the codec's name.
    if (!audioInfoBuilt_)
    {
        const AVCodecParameters* parameters = GetFormatContext()->streams[audioStreamIndex_]->codecpar;
        const char* name = avcodec_get_name(parameters->codec_id);
        wchar_t text[64];
        std::swprintf(text, 64, L" - %2.1f Khz %ld Channels", parameters->sample_rate / 1000.0f,
                      static_cast<long>(parameters->ch_layout.nb_channels));
        Info() += L" / " + StringService::Convert(std::string(name ? name : "")) + text;
        audioInfoBuilt_ = true;
    }
    // The first presented picture is compared with this direction, so starting backwards does not
    // count as a turn.
    lastForward_ = GetSpeedHint() > 0.0f;
    return true;
}

bool FFMPEGMoviePlayerWithAudio::openAudioCodec()
{
    AVFormatContext* file = GetFormatContext();
    if (!file || audioStreamIndex_ < 0)
        return false;
    const AVStream* stream = file->streams[audioStreamIndex_];
    if (stream->codecpar->codec_id == AV_CODEC_ID_WMAPRO)
        return false;
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return false;
    // The context stays local until every step has succeeded, so a failure never leaves a
    // half-opened decoder in audio_.
    FFMPEG::CodecContext context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
        return false;
    // The decoder needs the unit of the packets' times to work out the times of its frames.
    context->pkt_timebase = stream->time_base;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return false;
    audioFrame_.reset(av_frame_alloc());
    audioPacket_.reset(av_packet_alloc());
    if (!audioFrame_ || !audioPacket_)
        return false;
    audio_ = std::move(context);
    AudioMixer* mixer = AudioMixer::Instance();
    mixerRate_ = mixer->GetSampleRate();
    mixerChannels_ = mixer->GetChannels();
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, mixerChannels_);
    // The mask is valid only for a native channel order; 0 stands for any other. Stereo gives 3,
    // front left and front right.
    const int64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? static_cast<int64_t>(layout.u.mask) : 0;
    av_channel_layout_uninit(&layout);
    // The fixed 16-bit output is what fillOnce relies on when it counts two bytes a sample.
    converter_.setOutputFormat(AV_SAMPLE_FMT_S16, mixerRate_, mixerChannels_, mask);
    audioDrained_ = false;
    return true;
}

void FFMPEGMoviePlayerWithAudio::closeAudioCodec()
{
    audio_.reset();
    audioFrame_.reset();
    audioPacket_.reset();
}

void FFMPEGMoviePlayerWithAudio::onClose()
{
    // The track goes first, so that the mixer no longer pulls while the sound is taken down.
    AudioMixer::Instance()->stopAudioTrack(*this);
    closeAudioCodec();
    packets_.Clear();
    FFMPEGMoviePlayer::onClose();
}

bool FFMPEGMoviePlayerWithAudio::onStart()
{
    const bool started = FFMPEGMoviePlayer::onStart();
    // Cleared before the early return, so that a failed or silent start leaves no track start
    // waiting.
    startTrackPending_ = false;
    audioFilling_ = false;
    if (!started || !audio_)
        return started;
    std::lock_guard<std::mutex> lock(audioMutex_);
    // Three seconds of sound; without them the movie plays silently.
    if (!MovieSoundRing::Allocate(ring_, static_cast<uint32_t>(3 * mixerRate_), mixerRate_, mixerChannels_))
    {
        closeAudioCodec();
        audioStreamIndex_ = -1;
        return true;
    }
    // Both volumes begin at zero, so the pulls are silent until SetVolume is called.
    volume_ = 0.0f;
    previousVolume_ = 0.0f;
    // The track is not started here but by the first presented picture, once the clock it must
    // follow is known.
    startTrackPending_ = true;
    audioTriggerPending_ = true;
    resyncPending_ = true;
    afterFlush_ = true;
    // With no earlier picture known, the first one presented places the read head in either
    // direction.
    lastVideoClock_ = -1;
    // Ring positions are movie time in frames at the mixer's rate: a hint of 2 s at 44100 Hz puts
    // both heads at 88200.
    ring_.readHead = ring_.writeHead = static_cast<int64_t>(mixerRate_ * GetTimeHint());
    return true;
}

void FFMPEGMoviePlayerWithAudio::onStop()
{
    AudioMixer::Instance()->stopAudioTrack(*this);
    FFMPEGMoviePlayer::onStop();
}

void FFMPEGMoviePlayerWithAudio::SetPause(bool paused)
{
    // Pausing only takes the track out of the mixer; the ring and its heads are left as they are
    // for the resume.
    if (!audio_)
        return;
    if (paused)
        AudioMixer::Instance()->stopAudioTrack(*this);
    else
        AudioMixer::Instance()->startAudioTrack(*this);
}

int FFMPEGMoviePlayerWithAudio::playerReadFrame(int streamIndex, AVPacket* packet)
{
    const int video = GetVideoStreamIndex();
    // Without a decoder nobody would take the sound packets, so -1 has the queues drop them
    // instead of keeping them.
    const int audio = audio_ ? audioStreamIndex_ : -1;
    if (streamIndex < 0 || (streamIndex != video && streamIndex != audio))
        return AVERROR_EOF;
    // The stream not asked for is passed as the other one, so its packets met on the way wait for
    // its own reads.
    return packets_.Read(GetFormatContext(), streamIndex, streamIndex == video ? audio : video, packet);
}

void FFMPEGMoviePlayerWithAudio::streamFlushBuffers()
{
    FFMPEGMoviePlayer::streamFlushBuffers();
    if (audio_)
        avcodec_flush_buffers(audio_.get());
    // Flushing also ends the decoder's draining state, so it can take packets again after the end
    // of the file was reached.
    audioDrained_ = false;
    // The queued packets belong to the position before the seek and would be decoded as if they
    // followed it.
    packets_.Clear();
    backwardSoundEnd_ = -1;
    // The picture's clock is unknown until the next picture is presented; -1 keeps the drift from
    // being measured against the old one.
    videoClock_ = -1;
    audioTriggerPending_ = true;
    resyncPending_ = true;
    afterFlush_ = true;
}

void FFMPEGMoviePlayerWithAudio::grabFrame(VisualSourceFrame* frame, double time)
{
    // The picture goes first, so that sound packets queued by its reads are there for the fill
    // that follows.
    FFMPEGMoviePlayer::grabFrame(frame, time);
    double audioTime = time;
    onTriggerAudio(audioTime);
}

void FFMPEGMoviePlayerWithAudio::onTriggerAudio(double& time)
{
    if (!audio_ || !ring_.storage)
        return;
    // Seconds become ring frames: 1.5 s at 48000 Hz is 72000. The backward window in fillOnce is
    // built on this value.
    triggerClock_ = static_cast<int64_t>(time * mixerRate_);
    if (audioTriggerPending_)
    {
        audioTriggerPending_ = false;
        // Stays set until the next onStart, so each later trigger fills too.
        audioFilling_ = true;
    }
    if (audioFilling_)
        audioFillRingBuffer();
}

void FFMPEGMoviePlayerWithAudio::audioFillRingBuffer()
{
    // The queue is noted before and after the fill, so the graph can also show the first packet
    // the fill has since taken.
    const bool shown = statisticsShown();
    if (shown)
        rememberQueuedPackets();
    for (int i = 0; i < MaxBlocksPerFill && fillOnce(); ++i)
    {
    }
    if (shown)
        rememberQueuedPackets();
}

int64_t FFMPEGMoviePlayerWithAudio::packetClock(int64_t pts) const
{
    const AVStream* stream = GetFormatContext()->streams[audioStreamIndex_];
    // From the stream's unit to microseconds from the first picture, then to ring frames. A pts of
    // 180000 in 1/90000 s is 2000000; with a start of 500000, 1500000 remain, which is 66150
    // frames at 44100 Hz.
    return (av_rescale_q(pts, stream->time_base, AV_TIME_BASE_Q) - GetStartPts()) * mixerRate_ / 1000000;
}

void FFMPEGMoviePlayerWithAudio::rememberQueuedPackets()
{
    // As many as the graph can show.
    packets_.QueuedTimes(audioStreamIndex_, queuedTimes_, 64);
    std::lock_guard<std::mutex> lock(audioMutex_);
    queuedClocks_.clear();
    for (long long pts : queuedTimes_)
        queuedClocks_.push_back(packetClock(pts));
    // Keeps the first packet seen since the last graph, which resets it to -1.
    if (firstQueued_ < 0 && !queuedClocks_.empty())
        firstQueued_ = queuedClocks_.front();
}

// Takes one frame from the decoder, feeding it packets until it gives one, then converts it and
// places it by its time. True means only that the fill may go on: empty blocks and blocks already
// behind the write head return it too.
bool FFMPEGMoviePlayerWithAudio::fillOnce()
{
    // Backwards only what the picture's runs queued is decoded: reading the file here would
    // take the sound further from the picture.
    const bool backward = GetSpeedHint() < 0.0f;
    if (!backward)
    {
        std::lock_guard<std::mutex> lock(audioMutex_);
        // Forward, the write head runs at most about half the ring ahead. With a capacity of
        // 132300, half is 66150; a lead of 65200 leaves 950, and the fill stops. After a flush the
        // heads are stale, so the test does not apply.
        const int64_t half = ring_.capacity / 2;
        if (std::min(half, half + ring_.readHead - ring_.writeHead) <= FillThreshold && !afterFlush_)
            return false;
    }
    AVCodecContext* context = audio_.get();
    for (;;)
    {
        // Asked before any packet is sent, because one packet can yield several frames.
        const int received = avcodec_receive_frame(context, audioFrame_.get());
        if (received == 0)
            break;
        // Only a decoder that wants input is fed; an error, or the end after draining, ends the
        // fill.
        if (received != AVERROR(EAGAIN) || audioDrained_)
            return false;
        // Queued packets come first, and the file is read only until the decoded sound reaches
        // 6000 frames above the trigger, 106000 for a trigger at 100000. Running out here does not
        // drain the decoder, so it can go on when more packets are queued.
        if (backward)
        {
            // The sound just above the picture, where the read head starts, can lie past what the
            // run read: the file is read on for that much and no more.
            if (!packets_.TakeQueued(audioStreamIndex_, audioPacket_.get()) &&
                (backwardSoundEnd_ >= triggerClock_ + 2 * BackwardLead ||
                 playerReadFrame(audioStreamIndex_, audioPacket_.get()) < 0))
                return false;
        }
        else if (playerReadFrame(audioStreamIndex_, audioPacket_.get()) < 0)
        {
            // A null packet makes the decoder hand out the frames it still holds, so the last
            // sound of the file is not lost.
            avcodec_send_packet(context, nullptr);
            audioDrained_ = true;
            continue;
        }
        // A damaged packet is skipped; the next one may decode.
        avcodec_send_packet(context, audioPacket_.get());
        // The decoder keeps its own reference, so this one must be released before the packet is
        // reused.
        av_packet_unref(audioPacket_.get());
    }
    const AVFrame* frame = audioFrame_.get();
    const int channels = frame->ch_layout.nb_channels;
    const AVSampleFormat format = static_cast<AVSampleFormat>(frame->format);
    if (channels <= 0 || frame->nb_samples <= 0)
        return true;
    const AVSampleFormat packed = av_get_packed_sample_fmt(format);
    const int bytes = av_get_bytes_per_sample(packed);
    unsigned char* data = frame->data[0];
    if (av_sample_fmt_is_planar(format))
    {
        // One plane a channel: interleaved for the converter.
        packed_.resize(static_cast<size_t>(frame->nb_samples) * channels * bytes + 32);
        // Sample i of channel c goes to slot i * channels + c: in stereo, sample 5 of the second
        // channel lands in slot 11. extended_data also reaches the planes beyond the eight that
        // data can hold.
        for (int i = 0; i < frame->nb_samples; ++i)
            for (int c = 0; c < channels; ++c)
                std::memcpy(&packed_[(static_cast<size_t>(i) * channels + c) * bytes],
                            frame->extended_data[c] + static_cast<size_t>(i) * bytes, bytes);
        data = packed_.data();
    }
    const int64_t mask =
        frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? static_cast<int64_t>(frame->ch_layout.u.mask) : 0;
    const int converted =
        converter_.convert(data, frame->nb_samples, packed, frame->sample_rate, channels, mask);
    if (converted <= 0)
        return false;

    // The block on the movie's clock, whose 0 is the first picture.
    const int64_t pts =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    // A block with a negative clock is appended at the write head when playing forward and dropped
    // when playing backwards, where only its time could place it.
    const int64_t clock = pts == AV_NOPTS_VALUE ? -1 : packetClock(pts);
    // Locked only from here, so that decoding and converting never hold up the mixer's pull.
    std::lock_guard<std::mutex> lock(audioMutex_);
    const size_t frameBytes = static_cast<size_t>(mixerChannels_) * 2;
    if (backward)
    {
        afterFlush_ = false;
        if (clock < 0)
            return true;
        // The read head goes down from just above the picture: the block goes in where it is still
        // to be played, never over the slots of the frames just above it.
        const int64_t top = triggerClock_ + 2 * BackwardLead;
        // With a trigger at 200000 and a capacity of 132300, top is 206000 and bottom 76700. A
        // block of 1024 frames at 76000 loses its first 700 and writes the other 324 at 76700.
        const int64_t bottom = top - static_cast<int64_t>(ring_.capacity) + BackwardLead;
        const int64_t from = std::max(clock, bottom);
        const int64_t to = std::min(clock + converted, top);
        // Raised even when nothing is written, since it measures how far the sound has been
        // decoded and so ends the reading of the file above.
        backwardSoundEnd_ = std::max(backwardSoundEnd_, clock + converted);
        if (to > from)
        {
            MovieSoundRing::Write(ring_, from, converter_.getOutput() + (from - clock) * frameBytes,
                                  to - from);
            writtenStart_ = from;
            writtenEnd_ = to;
        }
        return true;
    }
    int64_t position = ring_.writeHead;
    int64_t skip = 0;
    if (clock >= 0 && afterFlush_)
    {
        // The first block after a seek places the write head; a held range it does not continue
        // is forgotten.
        if (std::llabs(clock - position) > FillThreshold)
            ring_.firstHeld = ring_.lastHeld = MovieSoundRing::NoFrame;
        position = ring_.writeHead = clock;
    }
    else if (clock >= 0)
    {
        // The whole block lies behind the write head and is dropped, but the fill goes on to the
        // next.
        if (clock + converted <= position)
            return true;
        // With the write head at 10000, a block of 1024 frames at 9500 skips 500 and writes 524.
        // One at 12000 moves the head there, while one at 10600 is within the threshold and is
        // written at 10000.
        if (clock < position)
            skip = position - clock;
        else if (clock - position > FillThreshold)
            position = ring_.writeHead = clock;
    }
    afterFlush_ = false;
    MovieSoundRing::Write(ring_, position, converter_.getOutput() + skip * frameBytes, converted - skip);
    writtenStart_ = position;
    writtenEnd_ = position + converted - skip;
    return true;
}

void FFMPEGMoviePlayerWithAudio::onFramePresented()
{
    if (!audio_)
        return;
    const int64_t clock = static_cast<int64_t>(mixerRate_ * GetTimeHint());
    const float speed = GetSpeedHint();
    // Any speed that is not above zero takes the lead, so the sound being read lies above the
    // picture.
    const int64_t offset = speed > 0.0f ? 0 : BackwardLead;
    if (resyncPending_)
    {
        // A flush while the picture simply goes on downwards leaves the read head running; moving
        // it at each such flush would break the sound.
        if (!(speed < 0.0f && lastVideoClock_ > 0 && clock < lastVideoClock_))
            pendingReadHead_ = clock + offset;
        resyncPending_ = false;
    }
    // A turn moves the read head at once, because the two directions start from different offsets.
    if ((speed > 0.0f) != lastForward_)
        pendingReadHead_ = clock + offset;
    videoClock_ = clock + offset;
    lastVideoClock_ = clock;
    lastForward_ = speed > 0.0f;
    // The exchange starts the track once for each onStart, and only after the read head and clock
    // are stored, so the first pull finds them.
    if (startTrackPending_.exchange(false))
        AudioMixer::Instance()->startAudioTrack(*this);
}

void FFMPEGMoviePlayerWithAudio::addAudioSamples(unsigned char* buffer, int frames, float masterVolume)
{
    std::lock_guard<std::mutex> lock(audioMutex_);
    if (!ring_.storage || frames <= 0)
        return;
    // Taking the request and leaving -1 applies it once; the head itself is moved here, under the
    // lock, and not by the presentation thread.
    const int64_t pending = pendingReadHead_.exchange(-1);
    if (pending != -1)
        ring_.readHead = pending;
    const int64_t clock = videoClock_;
    // Measured before the pull moves the read head, and only when a clock is known.
    if (clock > 0)
        maxDrift_ = std::max<int64_t>(maxDrift_, std::llabs(ring_.readHead - clock));
    const float volume = volume_;
    // The step carries the sign of the speed: 512 frames at speed -1 are passed on as -512.
    readStep_ = MovieSoundRing::Step(frames * static_cast<double>(GetSpeedHint()));
    // The volume passes from the previous pull's value to the present one, and a true result is
    // counted as a resync.
    if (MovieSoundRing::Pull(ring_, buffer, frames, GetSpeedHint(), pan_, previousVolume_ * masterVolume,
                             volume * masterVolume, clock, !audioPriority_))
        ++resyncs_;
    // Lets GetAudioDrift estimate how far the sound has played since this pull.
    lastPullTime_ = NowMicroseconds();
    previousVolume_ = volume;
}

double FFMPEGMoviePlayerWithAudio::GetAudioDrift()
{
    const int64_t clock = videoClock_;
    if (clock <= 0 || mixerRate_ <= 0)
        return 0.0;
    // The read head moves only once a pull, so the time since then is added at the present speed.
    // With 10 ms gone at 44100 Hz, 441 frames are added; a head at 88200 and a clock at 88000 then
    // give 641 frames, about 0.0145 s ahead.
    const int64_t last = lastPullTime_;
    const int64_t consumed =
        last <= 0 ? 0
                  : static_cast<int64_t>(GetSpeedHint() * (NowMicroseconds() - last)) * mixerRate_ / 1000000;
    int64_t read = 0;
    {
        std::lock_guard<std::mutex> lock(audioMutex_);
        read = ring_.readHead;
    }
    // In seconds at the mixer's own rate.
    return static_cast<double>(consumed + read - clock) / mixerRate_;
}

void FFMPEGMoviePlayerWithAudio::RememberAudioDriftForStatistics(double drift)
{
    std::lock_guard<std::mutex> lock(audioMutex_);
    ++videoResyncCount_;
    // Summed in seconds; the statistics print it in milliseconds.
    videoResyncSum_ += drift;
}

void FFMPEGMoviePlayerWithAudio::clearStatistics()
{
    FFMPEGMoviePlayer::clearStatistics();
    // The pull changes some of these counters on the mixer's thread, so they are reset under the
    // same lock.
    std::lock_guard<std::mutex> lock(audioMutex_);
    ring_.misses = ring_.mixes = 0;
    resyncs_ = 0;
    videoResyncCount_ = 0;
    videoResyncSum_ = 0.0;
    maxDrift_ = 0;
}

void FFMPEGMoviePlayerWithAudio::generatePlayerStatistics(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    FFMPEGMoviePlayer::generatePlayerStatistics(buffer, size);
    int used = static_cast<int>(std::strlen(buffer));
    auto append = [&](int written)
    {
        // snprintf returns the length it wanted, not what fitted. With size 100 and 90 used, a
        // line of 45 sets used to 99, so size - used never falls below 1.
        if (written > 0)
            used = std::min(size - 1, used + written);
    };
    // The state is copied under the lock and drawn after it is released, so the drawing does not
    // delay the mixer.
    RingGraph graph;
    {
        std::lock_guard<std::mutex> lock(audioMutex_);
        const int64_t clock = videoClock_;
        append(std::snprintf(buffer + used, size - used, "video resync evnt %06d %06d acc. ms\n",
                             videoResyncCount_, static_cast<int>(videoResyncSum_ * 1000.0)));
        append(std::snprintf(buffer + used, size - used, "audio resyncs     %06d %06d %06d\n", resyncs_,
                             static_cast<int>(clock >= 0 ? std::llabs(ring_.readHead - clock) : 0),
                             maxDrift_));
        append(std::snprintf(buffer + used, size - used, "ring buffer evnts %06u %06u\n", ring_.misses,
                             ring_.mixes));
        graph.length = ring_.storage ? ring_.storageSize : 0;
        graph.firstHeld = ring_.firstHeld == MovieSoundRing::NoFrame ? -1 : ring_.firstHeld;
        graph.lastHeld = ring_.lastHeld == MovieSoundRing::NoFrame ? -1 : ring_.lastHeld;
        graph.writtenStart = writtenStart_;
        graph.writtenEnd = writtenEnd_;
        graph.readHead = ring_.readHead;
        graph.readStep = readStep_;
        graph.videoClock = clock;
        graph.writeHead = ring_.writeHead;
        graph.firstQueued = firstQueued_;
        graph.queued = queuedClocks_;
        // Each graph shows what was written and queued since the last one.
        writtenStart_ = writtenEnd_ = -1;
        firstQueued_ = -1;
    }
    PrintRingGraph(graph, buffer + used, size - used);
    buffer[size - 1] = 0;
}

void FFMPEGMoviePlayerWithAudio::PrintRingGraph(const RingGraph& graph, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    buffer[0] = 0;
    if (graph.length < 120)
        return;
    const int64_t origin = graph.firstHeld - BackwardLead;
    // The length is in bytes. For 132300 stereo frames it is 529200, so a cell is 4410 frames
    // wide; 529200 / 4 / 4410 gives 30 cells, and 6 more make room around the held range.
    const int64_t width = graph.length / 120;
    const int64_t cells = std::min<int64_t>(graph.length / 4 / width + 6, size - 1);
    if (cells <= 0)
        return;
    const int64_t readEnd = graph.readHead + graph.readStep;
    for (int64_t i = 0; i < cells; ++i)
    {
        const int64_t p = origin + i * width;
        // Later tests win: the span being read covers the one written, which covers the held
        // range.
        char c = '-';
        if (graph.firstHeld < p && p < graph.lastHeld)
            c = '*';
        if (graph.writtenStart >= 0 && graph.writtenStart <= p && p < graph.writtenEnd)
            c = 'S';
        // Backwards the step is negative, so the ends are put in order first.
        if (std::min(graph.readHead, readEnd) < p && p < std::max(graph.readHead, readEnd))
            c = 'R';
        buffer[i] = c;
    }
    buffer[cells] = 0;
    auto mark = [&](int64_t position, char letter)
    {
        // Negative positions are unset. Others outside the line are drawn in its first or last
        // cell.
        if (position < 0)
            return;
        const int64_t cell =
            std::clamp<int64_t>(position < origin ? 0 : (position - origin) / width, 0, cells - 1);
        char& c = buffer[cell];
        // Two queued packets in one cell turn Q into R, and Z stays. The span letters count as
        // well, so a mark on an S cell makes it T.
        if (c >= 'A' && c < 'Z')
            ++c;
        else if (c != 'Z')
            c = letter;
    };
    mark(graph.videoClock, 'T');
    mark(graph.writeHead, 'W');
    mark(graph.firstQueued, 'F');
    for (int64_t q : graph.queued)
        mark(q, 'Q');
}

FFMPEGMoviePlayerWithAudio::RingState FFMPEGMoviePlayerWithAudio::GetRingState()
{
    // Taken under the lock, so that both heads belong to the same moment.
    std::lock_guard<std::mutex> lock(audioMutex_);
    return RingState{ring_.readHead, ring_.writeHead, ring_.capacity, videoClock_, resyncs_, maxDrift_};
}

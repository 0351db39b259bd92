// audioprobe FILE [--quiet] [--best-period]
//
// Feeds a sound file through the same input path as live audio (the audio service on the virtual
// device, then the time code reader, the beat detection and the analyzer), clocked by the file's
// own samples: the program clock advances by each buffer's duration, so a file read faster than
// real time is analysed as if it were played. Files of another layout are converted to 16-bit
// stereo with libswresample, and files of another rate to 44100 Hz by picking samples as the
// network audio input does. Prints tempo, beats, the analysis bands (also once as they stand at
// the file's end) and the time code as they change, then one summary line:
//     bpm=B beats=N ltc=HH:MM:SS:FF     (or ltc=none)
// --quiet prints only the summary; --best-period lets the beat tracker keep its best-scoring period
// as it stands, without preferring the single beat (for comparisons).
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Audio/VirtualAudio.h"
#include "Controllers/AudioAnalyzer.h"
#include "Controllers/AudioControllerSource.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "Services/AudioTools.h"
#include "Services/BeatDetection.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"
#include "Services/OSXAudioToolboxService.h"
#include "Services/TempoService.h"
#include "Services/TimeCode.h"
#include "System/SysTime.h"
#include "SystemAdapters/OSX/StderrTrace.h"

namespace
{
const int kRate = 44100;
const int kFrames = 512;

// The program clock, driven by the samples fed so far.
class SampleClock : public SysTime
{
public:
    int GetMilliSecs() override { return static_cast<int>(samples * 1000 / kRate); }
    long long samples = 0;
};

// Interleaved 16-bit stereo at the given rate, converted to the input rate a second at a time, so
// that every whole second gives exactly kRate frames.
std::vector<std::int16_t> toInputRate(const std::vector<std::int16_t>& in, int rate)
{
    std::vector<std::int16_t> out;
    const std::size_t frames = in.size() / 2;
    for (std::size_t at = 0; at < frames; at += static_cast<std::size_t>(rate))
    {
        const int chunk =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(rate), frames - at));
        const int made = chunk == rate ? kRate : AudioTools::GetNbSamplesAfterResampling(chunk, rate, kRate);
        const std::size_t start = out.size();
        out.resize(start + static_cast<std::size_t>(made) * 2);
        AudioTools::ConvertSampleRate(in.data() + at * 2, chunk * 4, chunk, made * 4, out.data() + start);
    }
    return out;
}

// Decodes the whole file to interleaved 16-bit stereo at 44100 Hz.
bool decodeFile(const char* path, std::vector<std::int16_t>& out)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path, nullptr, nullptr) < 0)
    {
        std::fprintf(stderr, "audioprobe: cannot open %s\n", path);
        return false;
    }
    bool ok = false;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;
    if (avformat_find_stream_info(format, nullptr) >= 0)
        stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0)
        std::fprintf(stderr, "audioprobe: no audio stream in %s\n", path);
    else
    {
        const AVCodecParameters* parameters = format->streams[stream]->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
        codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        if (codec && avcodec_parameters_to_context(codec, parameters) >= 0 &&
            avcodec_open2(codec, decoder, nullptr) >= 0)
        {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            AVChannelLayout inLayout;
            if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || codec->ch_layout.nb_channels == 0)
                av_channel_layout_default(&inLayout, std::max(1, codec->ch_layout.nb_channels));
            else
                av_channel_layout_copy(&inLayout, &codec->ch_layout);
            // The layout and sample format are converted here at the file's own rate; the rate is
            // converted afterwards by picking samples, as the network input does, because a
            // band-limited resampler rings at square edges (time code) and reads them loud.
            if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, codec->sample_rate, &inLayout,
                                    codec->sample_fmt, codec->sample_rate, 0, nullptr) >= 0 &&
                swr_init(swr) >= 0)
                ok = true;
            av_channel_layout_uninit(&inLayout);
        }
        if (!ok)
            std::fprintf(stderr, "audioprobe: cannot decode %s\n", path);
    }
    auto convert = [&](const AVFrame* in)
    {
        int capacity = swr_get_out_samples(swr, in ? in->nb_samples : 0);
        if (capacity <= 0)
            return;
        std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(capacity) * 2);
        std::uint8_t* dst = reinterpret_cast<std::uint8_t*>(out.data() + at);
        int made = swr_convert(swr, &dst, capacity,
                               in ? const_cast<const std::uint8_t**>(in->extended_data) : nullptr,
                               in ? in->nb_samples : 0);
        out.resize(at + static_cast<std::size_t>(std::max(made, 0)) * 2);
    };
    auto drain = [&]
    {
        while (avcodec_receive_frame(codec, frame) >= 0)
        {
            convert(frame);
            av_frame_unref(frame);
        }
    };
    while (ok && av_read_frame(format, packet) >= 0)
    {
        if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0)
            drain();
        av_packet_unref(packet);
    }
    if (ok)
    {
        avcodec_send_packet(codec, nullptr);
        drain();
        convert(nullptr);
    }
    if (ok && codec->sample_rate != kRate)
        out = toInputRate(out, codec->sample_rate);
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&swr);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return ok;
}

std::string formatPosition(const TimeCode::Position& p)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", p.hours, p.minutes, p.seconds, p.frames);
    return text;
}
} // namespace

int main(int argc, char** argv)
{
    const char* path = nullptr;
    bool quiet = false;
    bool bestPeriod = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--quiet") == 0)
            quiet = true;
        else if (std::strcmp(argv[i], "--best-period") == 0)
            bestPeriod = true;
        else if (!path && argv[i][0] != '-')
            path = argv[i];
        else
        {
            std::fprintf(stderr, "usage: audioprobe FILE [--quiet] [--best-period]\n");
            return 2;
        }
    }
    if (!path)
    {
        std::fprintf(stderr, "usage: audioprobe FILE [--quiet] [--best-period]\n");
        return 2;
    }
    std::vector<std::int16_t> sound;
    if (!decodeFile(path, sound))
        return 1;

    Trace::Install(new StderrTrace);
    auto* clock = new SampleClock;
    SysTime::Install(clock);

    auto* service = new OSXAudioToolboxService(PlatformAudio::VirtualAudio::CreateSystem());
    AudioService::Install(service);
    service->Init(L"Virtual", L"Virtual Input", L"No Audio", kFrames);

    TimeCode timeCode;
    timeCode.Init();
    BeatDetection beats;
    beats.SetPreferSingleBeat(!bestPeriod);
    beats.Init();
    TempoService* tempo = TempoService::Instance();
    tempo->SetSource(beats);
    AudioAnalyzer* analyzer = AudioAnalyzer::Instance();
    analyzer->Init();
    AudioControllerSource source(*analyzer);
    service->Start();

    const char* names[] = {"volume", "bass", "mid", "high", "basspulse"};
    Channel* channels[5];
    for (int i = 0; i < 5; ++i)
        channels[i] = ControllerService::Instance()->GetChannel(
            L"audio:0:" + std::wstring(names[i], names[i] + std::strlen(names[i])));
    float shown[5] = {-1, -1, -1, -1, -1};
    double nextTick = 0.0;
    double lastBandsLine = -1.0;
    float shownTempo = 0.0f;
    std::string shownCode;

    // The input falls silent after the file: the last partial buffer is completed with silence and
    // one more silent buffer follows, so that a time code frame ending with the file is read.
    const std::size_t fileFrames = sound.size() / 2;
    std::size_t frames = (fileFrames + kFrames - 1) / kFrames * kFrames + kFrames;
    bool fileEndShown = false;
    sound.resize(frames * 2, 0);
    for (std::size_t at = 0; at + kFrames <= frames; at += kFrames)
    {
        clock->samples += kFrames;
        PlatformAudio::VirtualAudio::FeedInput(sound.data() + at * 2, kFrames);
        double now = TimeService::Instance()->GetTime();
        tempo->Trigger();
        if (tempo->IsBeatTime() && !quiet)
            std::printf("%8.3f beat\n", now);
        float bpm = tempo->GetTempo();
        if (std::fabs(bpm - shownTempo) >= 0.05f)
        {
            shownTempo = bpm;
            if (!quiet)
                std::printf("%8.3f bpm=%.1f\n", now, bpm);
        }
        // The bands as they stand when the file's last samples have been analysed are always
        // shown, so a steady level can be read to the third decimal.
        const bool fileEnd = !fileEndShown && at + kFrames >= fileFrames;
        if (now >= nextTick || fileEnd)
        {
            if (now >= nextTick)
                nextTick += 0.030; // the control tick
            ControllerService::Instance()->Trigger(now);
            bool changed = false;
            for (int i = 0; i < 5; ++i)
                if (channels[i] && std::fabs(channels[i]->GetValue() - shown[i]) >= 0.05f)
                    changed = true;
            if (fileEnd || (changed && now - lastBandsLine >= 0.25))
            {
                fileEndShown = fileEndShown || fileEnd;
                lastBandsLine = now;
                if (!quiet)
                    std::printf("%8.3f bands", now);
                for (int i = 0; i < 5; ++i)
                {
                    shown[i] = channels[i] ? channels[i]->GetValue() : 0.0f;
                    if (!quiet)
                        std::printf(" %s=%.3f", names[i], shown[i]);
                }
                if (!quiet)
                    std::printf("\n");
            }
        }
        TimeCode::Position position;
        if (timeCode.GetLastPosition(position))
        {
            std::string code = formatPosition(position);
            if (code != shownCode)
            {
                shownCode = code;
                if (!quiet)
                {
                    double speed = 1.0;
                    double estimate = timeCode.GetLastTime(speed);
                    std::printf("%8.3f ltc=%s%s estimate=%.3f speed=%.2f\n", now, code.c_str(),
                                position.dropFrame ? " drop" : "", estimate, speed);
                }
            }
        }
    }
    std::printf("bpm=%.1f beats=%ld ltc=%s\n", tempo->GetTempo(), beats.GetBeatCount(),
                shownCode.empty() ? "none" : shownCode.c_str());

    tempo->ClearSource();
    service->Stop();
    analyzer->Close();
    beats.Close();
    timeCode.Close();
    service->Close();
    AudioService::Uninstall();
    SysTime::Uninstall();
    Trace::Uninstall();
    return 0;
}

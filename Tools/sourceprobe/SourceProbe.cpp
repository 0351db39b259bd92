// sourceprobe MEDIA [OUT.png] [--base FOLDER] [--no-sizer] [--at T1,T2,...]
//
// Opens MEDIA through the visual source registry, starts it, asks for its frame at time 0,
// prints the source's test line (name, player, info, size, checksum) on standard output and, when
// OUT.png is given, writes the frame there. With --at, a movie is grabbed at each of the times
// (seconds) and OUT.png receives the last grabbed frame (see MovieGrabs.h). When no source opens,
// each handler that refused the file prints "Refused [FOURCC] [reason]". Log lines go to standard
// error. Exit status 0 on success, 1 for bad arguments, 2 when no source opens (or a movie hands
// out no frames), 3 when the frame cannot be written.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "MovieGrabs.h"
#include "Framework/FourCC.h"
#include "Services/VisualSources/ImageLoaders/PNGWriter.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMovieLoader.h"
#include "Services/VisualSources/MoviePlayers/OSXAVMoviePlayer.h"
#include "Services/VisualSources/VisualSource.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/OSX/StderrTrace.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"
#include "SystemAdapters/WXW/WXWSysTime.h"

namespace
{
std::wstring Widen(const char* text)
{
    return StringService::Convert(std::string(text));
}
} // namespace

int main(int argc, char** argv)
{
    const char* media = nullptr;
    const char* output = nullptr;
    std::string base;
    bool useSizer = true;
    const char* grabTimesText = nullptr;
    std::vector<double> grabTimes;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--base") == 0 && i + 1 < argc)
            base = argv[++i];
        else if (std::strcmp(argv[i], "--no-sizer") == 0)
            useSizer = false;
        else if (std::strcmp(argv[i], "--at") == 0 && i + 1 < argc)
            grabTimesText = argv[++i];
        else if (!media)
            media = argv[i];
        else if (!output)
            output = argv[i];
        else
            media = nullptr, i = argc;
    }
    if (grabTimesText && !ParseGrabTimes(grabTimesText, grabTimes))
        media = nullptr;
    if (!media)
    {
        std::fprintf(stderr,
                     "usage: sourceprobe MEDIA [OUT.png] [--base FOLDER] [--no-sizer] [--at T1,T2,...]\n");
        return 1;
    }

    T_Installable<StringService>::Install(new OSXStringService());
    T_Installable<SysFileSystem>::Install(new WXWSysFileSystem());
    T_Installable<SysTime>::Install(new WXWSysTime());
    Trace::Install(new StderrTrace());

    VisualSourceService* service = VisualSourceService::Instance();
    FFMPEGMovieLoader::Register();
    OSXAVMovieLoader::Register();
    service->Boot(true, true);

    // Names in the test line are relative to the base folder, by default the medium's own.
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(media, ignored);
    const Path path(Widen(absolute.empty() ? media : absolute.c_str()));
    if (base.empty())
        base = absolute.parent_path().string();
    else
        base = std::filesystem::absolute(base, ignored).lexically_normal().string();
    if (base.empty() || base.back() != '/')
        base += '/';

    int fourCC = 0;
    std::vector<SourceRefusal> refusals;
    std::unique_ptr<VisualSource> source(service->GetSource(path, &fourCC, useSizer, &refusals));
    if (!source)
    {
        // Each handler that tried says why it refused the file.
        for (const SourceRefusal& refusal : refusals)
            std::printf("Refused [%s] [%s]\n", Trace::ToUTF8(FourCCToString(refusal.fourCC).c_str()).c_str(),
                        Trace::ToUTF8(refusal.reason.c_str()).c_str());
        return 2;
    }

    source->Start(true);
    double time = 0.0;
    source->Trigger(time, nullptr);
    source->WaitForFrame();
    std::printf("%s\n", Trace::ToUTF8(source->GetTestInfo(Path(Widen(base.c_str()))).c_str()).c_str());
    std::printf("Loader [%s]\n", Trace::ToUTF8(FourCCToString(fourCC).c_str()).c_str());

    int status = 0;
    if (!grabTimes.empty())
    {
        status = GrabMovieFrames(*source, grabTimes, output);
    }
    else if (output)
    {
        source->Lock();
        ZelBitmap* frame = source->GetBitmap();
        if (!frame)
        {
            // A threaded player fills its snapshot on its worker, which takes this lock.
            source->Unlock();
            frame = source->GetSnapshot(-1.0f);
            source->Lock();
        }
        if (!frame || !PNGWriter::Write(*frame, source->HasAlphaChannel(), output))
        {
            std::fprintf(stderr, "cannot write the frame to %s\n", output);
            status = 3;
        }
        source->Unlock();
    }
    source->Stop();
    source->Close();
    source.reset();
    Trace::Uninstall();
    return status;
}

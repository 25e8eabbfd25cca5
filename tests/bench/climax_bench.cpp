// The loading frame of the climax sequence: VisualClimax::Init on the
// sample's System archive (23 pictures of 640 x 480 and 800 x 600 painted
// into the picture cache, seven visuals marked seen and the settings
// written), beside Reference/climax_read, which reads the same 23 entries
// whole, one read each, and copies their pixel bytes into surfaces of the
// pictures' sizes. The pictures are given back between runs, outside the
// timing.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "adv/config.h"
#include "adv/imagecache.h"
#include "adv/screenobject.h"
#include "platform/gfx/ddraw.h"
#include "platform/io/archives.h"
#include "platform/io/datastream.h"
#include "platform/io/pacarchive.h"
#include "platform/io/path.h"
#include "screens/climax.h"
#include "tests/bench/bench_display.h"

namespace {

// The sample's System archive, and a folder of its own for the settings
// file that marking the visuals seen writes.
struct ClimaxSample {
    PacArchive archive;
    std::string folder;
    std::vector<std::string> names;
    bool ready = false;

    ClimaxSample() {
        if (!Bench_HeadlessDisplay())
            return;
        archive.Init();
        if (!archive.OpenPac((std::string(TESS_SAMPLE_DIR) + "/System.pac").c_str()))
            return;
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tessclimax.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        folder = pattern;
        std::error_code ec;
        std::filesystem::create_directory(folder + "/Save", ec);
        Cfg_SetDefaults(&Config);
        // The holder's pictures, in its order.
        for (int32_t i = 1; i <= 16; ++i)
            names.push_back(Name("VISUAL_CLIMAX%02d.bmp", i));
        for (int32_t i = 1; i <= 6; ++i)
            names.push_back(Name("Climax%02d.bmp", i));
        names.push_back(Name("VISUAL_CLIMAX%02d.bmp", 23));
        ready = !ec;
    }
    ~ClimaxSample() {
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
    }

    static std::string Name(const char* format, int32_t n) {
        char name[32];
        std::snprintf(name, sizeof name, format, n);
        return name;
    }
};

ClimaxSample& Sample() {
    static ClimaxSample s;
    return s;
}

// The globals the holder reads, pointed at the sample for one benchmark.
class ClimaxScope {
public:
    explicit ClimaxScope(ClimaxSample& s) : archive_(AdvArchive), cache_(ImgCache) {
        std::memcpy(baseDir_, BaseDir, sizeof baseDir_);
        Path_SetBaseDirFrom(s.folder.c_str());
        AdvArchive = &s.archive;
        ImgCache = new ImageCache;
    }
    ~ClimaxScope() {
        delete ImgCache;
        ImgCache = cache_;
        AdvArchive = archive_;
        std::memcpy(BaseDir, baseDir_, sizeof baseDir_);
    }
    ClimaxScope(const ClimaxScope&) = delete;
    ClimaxScope& operator=(const ClimaxScope&) = delete;

private:
    PacArchive* archive_;
    ImageCache* cache_;
    char baseDir_[sizeof BaseDir];
};

void BM_ClimaxInit(benchmark::State& state) {
    ClimaxSample& s = Sample();
    if (!s.ready) {
        state.SkipWithError("the sample's System archive could not be opened");
        return;
    }
    ClimaxScope scope(s);
    int64_t loaded = 0;
    for (auto _ : state) {
        VisualClimax holder;
        holder.Init(nullptr);
        benchmark::ClobberMemory();
        state.PauseTiming();
        for (Image* picture : holder.pictures)
            loaded += picture != nullptr;
        holder.Release();
        state.ResumeTiming();
    }
    state.counters["pictures"] =
        benchmark::Counter(double(loaded) / double(state.iterations() ? state.iterations() : 1));
}

void BM_ClimaxRead(benchmark::State& state) {
    ClimaxSample& s = Sample();
    if (!s.ready) {
        state.SkipWithError("the sample's System archive could not be opened");
        return;
    }
    std::vector<Surface*> surfaces;
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        for (const std::string& name : s.names) {
            DataStream stream;
            if (!stream.OpenEntry(&s.archive, name.c_str()))
                continue;
            stream.Seek(0, 2);
            const uint32_t size = stream.Tell();
            stream.Seek(0, 0);
            bytes.resize(size);
            if (size < 26 || stream.Read(bytes.data(), size) != size)
                continue;
            int32_t width, height;
            uint32_t offset;
            std::memcpy(&offset, &bytes[10], 4);
            std::memcpy(&width, &bytes[18], 4);
            std::memcpy(&height, &bytes[22], 4);
            Surface* surface = Surf_Create(width, height < 0 ? -height : height, SURF_SYSTEMMEMORY);
            SurfaceDesc desc;
            if (!surface || !Surf_Lock(surface, &desc))
                continue;
            const size_t room = size_t(desc.pitch) * size_t(desc.height);
            if (offset < size)
                std::memcpy(desc.pixels, &bytes[offset], std::min<size_t>(size - offset, room));
            Surf_Unlock(surface);
            surfaces.push_back(surface);
        }
        benchmark::ClobberMemory();
        state.PauseTiming();
        for (Surface* surface : surfaces)
            Surf_Release(surface);
        surfaces.clear();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ClimaxInit)->Unit(benchmark::kMillisecond);
const bool kRegistered = [] {
    benchmark::RegisterBenchmark("Reference/climax_read", BM_ClimaxRead)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

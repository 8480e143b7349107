// File compression against zlib's one-call compress2 of the same bytes in memory: the
// streaming path with its progress steps should cost little beyond the deflate itself.
#include "bench/BenchMain.h"
#include "core/tarnStream.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>

namespace {

QByteArray sampleData(qsizetype size)
{
    // The fixed seed gives both benchmarks the same bytes in every run.
    std::mt19937 gen(1);
    QByteArray b(size, '\0');
    // gen() % 20 picks from 'a' to 't', so the data shrinks through its small alphabet (about 4.3
    // bits a letter) rather than through long repeats.
    for (auto& c : b)
        c = char('a' + gen() % 20);
    return b;
}

constexpr qsizetype kSize = 8 * 1024 * 1024;

// The source is written once, outside the timed loop. The inner block closes the file, so its
// buffered bytes are written out before the first compression reads it.
void BM_Dosya_Sikistir(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("src"), dst = dir.filePath("dst.zdc");
    {
        QFile f(src);
        f.open(QIODevice::WriteOnly);
        f.write(sampleData(kSize));
    }
    int64_t events = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(tarnStream::Dosya_Sıkıştır(src, dst, [&](int64_t, int64_t, bool, bool) { ++events; }));
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_Dosya_Sikistir)->Unit(benchmark::kMillisecond);

void BM_Baseline_compress2(benchmark::State& state)
{
    const QByteArray data = sampleData(kSize);
    // compressBound gives the worst-case size, so compress2 cannot run out of room.
    QByteArray out(qsizetype(compressBound(uLong(kSize))), '\0');
    for (auto _ : state) {
        // compress2 reads len as the room in out and overwrites it with the compressed size, so
        // each pass sets it again.
        uLongf len = uLongf(out.size());
        benchmark::DoNotOptimize(compress2(reinterpret_cast<Bytef*>(out.data()), &len,
                                           reinterpret_cast<const Bytef*>(data.constData()), uLong(kSize), 9));
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_Baseline_compress2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, TBenchApp::Core); }

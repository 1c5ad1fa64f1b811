#pragma once

#include <cstdlib>

#include <QApplication>

#include <benchmark/benchmark.h>

namespace BenchSupport {

// Runs the benchmarks the command line names, in the application made already.
inline int RunBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The benchmarks of widgets without a browser: real widgets, never shown on a screen.
inline int RunWidgetBenchmarks(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    return RunBenchmarks(argc, argv);
}

} // namespace BenchSupport

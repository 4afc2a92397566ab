#pragma once
// The main() of the program's benchmarks: an application object of the kind
// the benchmark needs on Qt's offscreen platform (unless another platform is
// set), then the benchmarks the command line names.

#include <QApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

// Runs the benchmarks the command line names; an argument it does not know
// ends the run with 1.
inline int RunNamedBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline void UseOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// main() of a benchmark whose functions set up what they need.
template <class App = QApplication>
int RunOffscreenBenchmarks(int argc, char** argv)
{
    UseOffscreenPlatform();
    App app(argc, argv);
    return RunNamedBenchmarks(argc, argv);
}

// The same with an environment built once after the application: `env`
// points at it while the benchmarks run, and it is gone before the
// application goes.
template <class Env, class App = QApplication>
int RunOffscreenBenchmarksIn(Env*& env, int argc, char** argv)
{
    UseOffscreenPlatform();
    App app(argc, argv);
    Env environment;
    env = &environment;
    const int result = RunNamedBenchmarks(argc, argv);
    env = nullptr;
    return result;
}

// One main for every test executable: a QApplication on the offscreen platform,
// so core, panel and widget tests share the same event loop rules.
#include "tests/support/TLeakCheck.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" const char* __asan_default_options() { return "detect_leaks=1"; }
extern "C" const char* __lsan_default_options() { return "suppressions=" PORTAVO_LSAN_SUPPRESSIONS; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace {

#if defined(PORTAVO_LEAK_CHECK)
// The process's threads but this one, each as "id (name)".
std::vector<std::string> Other_Threads()
{
    std::vector<std::string> out;
    const std::string self = std::to_string(getpid());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const std::string id = entry.path().filename().string();
        if (id == self)
            continue;
        std::string name;
        std::ifstream comm(entry.path() / "comm");
        std::getline(comm, name);
        out.push_back(id + " (" + name + ")");
    }
    return out;
}

// The leak check runs after every other exit handler. A thread whose QThread is already
// freed may still be ending then (Qt's own pool ends its threads in ~QCoreApplication
// and, like QThread::wait, waits only for their run to return): its thread data, held
// only in its thread-local storage, which the check does not scan, would be reported.
// The other threads are given time to end; one that does not is named, and what it
// holds is still reported.
void Wait_For_Other_Threads()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> left = Other_Threads();
    while (!left.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        left = Other_Threads();
    }
    for (const std::string& thread : left)
        std::fprintf(stderr, "Still running at exit: thread %s\n", thread.c_str());
}
#endif

} // namespace

int main(int argc, char** argv)
{
#if defined(PORTAVO_LEAK_CHECK)
    // Registered before anything Qt makes at first use, so it runs after their ends.
    std::atexit(Wait_For_Other_Threads);
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

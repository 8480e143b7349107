#include "tests/support/TLeakCheck.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// A thread still ending when the program exits (its QThread waited for and freed, its
// thread-local storage not yet torn down) leaves nothing for the leak check to report.
TEST(LeakCheckAtExit, AThreadStillEndingAtExitIsNotReported)
{
#if !defined(PORTAVO_LEAK_CHECK)
    GTEST_SKIP() << "no leak check in this build";
#else
    if (qEnvironmentVariableIsSet("PORTAVO_LATE_THREAD")) {
        // The program run below: its thread ends a second after its QThread is gone.
        struct TLate
        {
            ~TLate() { std::this_thread::sleep_for(std::chrono::seconds(1)); }
        };
        QThread* thread = QThread::create([] {
            thread_local TLate late;
            (void)late;
        });
        thread->start();
        ASSERT_TRUE(thread->wait(QDeadlineTimer(60000)));
        delete thread;
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_INDEX");
    env.insert("PORTAVO_LATE_THREAD", "1");
    // As the suites run: thread-local storage is not scanned.
    const QString options = env.value("LSAN_OPTIONS");
    env.insert("LSAN_OPTIONS", options.isEmpty() ? "use_tls=0" : options + ":use_tls=0");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=LeakCheckAtExit.*"});
    ASSERT_TRUE(program.waitForFinished(120000));
    const QByteArray out = program.readAll();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << out.toStdString();
    EXPECT_FALSE(out.contains("LeakSanitizer")) << out.toStdString();
#endif
}

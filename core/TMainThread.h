#pragma once
// A worker's synchronous call into the main thread: the call runs there while the
// worker waits, or directly when the caller already is the main thread. An exception
// the call raises reaches the caller.
//
// The main thread must keep its events running while a worker may be waiting here
// (the waits of tarnZaman do), and must never block on a join or lock such a worker holds.

#include <functional>

class QThread;

class TMainThread
{
public:
    static bool IsCurrent();
    // From a thread whose gate is shut (see Set_Thread_Gate) this does nothing.
    static void Synchronize(const std::function<void()>& Proc);
    // The calling thread's gate: while Open answers False the thread's calls to
    // Synchronize do nothing. A worker the station cuts loose as it goes down shuts its
    // gate, so code it runs that calls the main thread (the door model's updates) never
    // reaches objects the station has freed. Open is asked on both threads; the main
    // thread's answer is the one that counts.
    static void Set_Thread_Gate(std::function<bool()> Open);
    // Called last by a thread's run: Proc runs on the main thread once the thread is
    // over (typically freeing it). The thread object's destructor takes the hand-off
    // (PORTAVO_TSAN_ACQUIRE(this)) for ThreadSanitizer.
    static void After_Thread_End(QThread* Thread, std::function<void()> Proc);
};

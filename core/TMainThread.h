#pragma once
// A worker's synchronous call into the main thread: the call runs there while the
// worker waits, or directly when the caller already is the main thread. An exception
// the call raises reaches the caller.
//
// The main thread must keep its events running while a worker may be waiting here
// (the waits of tarnZaman do), and must never block on a join or lock such a worker holds.

#include <functional>

class TMainThread
{
public:
    static bool IsCurrent();
    static void Synchronize(const std::function<void()>& Proc);
};

#pragma once
// What a device worker needs of the registry that made it: to be told when the worker
// is freed.

class TDeviceThread;

class TDeviceThreadOwner
{
public:
    // A worker being freed.
    virtual void Forget(TDeviceThread* Thread) = 0;

protected:
    ~TDeviceThreadOwner() = default;
};

#pragma once
// An SQLite file layer that stands for a machine losing its power. Registered as the
// default over the one it wraps, it passes everything on and keeps, for each database,
// log and journal file, what every write and truncation since the file's last sync
// replaced. Cut() is the power going: from then on nothing reaches the disk (writes,
// syncs, truncations and deletions do nothing, reads still work). Restore(), once every
// connection is closed, puts back what the unsynced writes replaced, so the files read as
// after the cut, and lets writes through again.

#include <cstdint>
#include <functional>
#include <memory>

class PowerCutVfs
{
public:
    PowerCutVfs();
    ~PowerCutVfs(); // the wrapped layer is the default again
    PowerCutVfs(const PowerCutVfs&) = delete;
    PowerCutVfs& operator=(const PowerCutVfs&) = delete;

    void Cut();
    bool IsCut() const;
    void Restore();
    // Cuts as the N-th write or sync from now is asked for (that one is lost too); 0 never.
    // On_Cut runs then, on the writer's thread, before the call returns.
    void Cut_At(int64_t N, std::function<void()> On_Cut);
    // Writes and syncs asked for since the layer was made.
    int64_t Operations() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

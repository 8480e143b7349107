/*
 * Puts an SQLite VFS in front of the default one to act out a power cut: from a chosen write or
 * sync on, changes are reported as done but never reach the files. Before a change to a database,
 * WAL or journal file, the bytes it replaces are kept under the file's path, and a successful sync
 * drops them. Restore writes the kept bytes back, which returns the files to their last synced
 * state. SQLite's callbacks find the one live instance through gLayer, so connections must be
 * opened after its construction and closed before its destruction.
 */
#include "tests/sync/PowerCutVfs.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

struct PowerCutVfs::Impl
{
    // What a file held before its unsynced changes, newest last.
    struct TFile
    {
        bool Dirty = false;
        // Size just before the first unsynced change; Restore sets the file back to this length.
        int64_t Synced_Size = 0;
        std::vector<std::pair<int64_t, std::string>> Undo;
    };

    sqlite3_vfs* Real = nullptr;
    sqlite3_vfs Vfs{};
    // Guards all the fields below. It is held across the real write as well, so the order in Undo
    // is the order in which the changes reached the disk.
    mutable std::mutex Lock;
    bool Cut = false;
    int64_t Operations = 0;
    int64_t Cut_At = 0;
    std::function<void()> On_Cut;
    std::map<std::string, TFile> Files;

    // Counts a write or a sync; true when it must not reach the disk. Under Lock.
    bool Lost()
    {
        ++Operations;
        // The operation that reaches the count is itself lost: with 5 operations done, Cut_At(3)
        // sets the mark to 8, so numbers 6 and 7 pass and 8 is dropped.
        if (!Cut && Cut_At > 0 && Operations >= Cut_At) {
            Cut = true;
            // Runs once per cut with Lock held, so the callback must not call back into
            // PowerCutVfs: the mutex is not recursive.
            if (On_Cut)
                On_Cut();
        }
        return Cut;
    }
};

namespace {

PowerCutVfs::Impl* gLayer = nullptr;

// Lives in raw memory that SQLite allocates, with the real VFS's file object right behind it. Base
// must stay the first member, since SQLite's pointer is cast to this type.
struct TShimFile
{
    sqlite3_file Base;
    sqlite3_file* Real;
    std::string Path; // empty: not kept (temporary files)
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<TShimFile*>(f)->Real; }
const std::string& pathOf(sqlite3_file* f) { return reinterpret_cast<TShimFile*>(f)->Path; }

int64_t sizeOf(sqlite3_file* r)
{
    sqlite3_int64 size = 0;
    return r->pMethods->xFileSize(r, &size) == SQLITE_OK ? size : 0;
}

// Keeps what [Offset, Offset + Amount) held before a change. Under the lock.
void keepOld(sqlite3_file* f, int64_t Offset, int64_t Amount)
{
    if (pathOf(f).empty())
        return;
    PowerCutVfs::Impl::TFile& file = gLayer->Files[pathOf(f)];
    sqlite3_file* r = real(f);
    const int64_t size = sizeOf(r);
    // Only the first change after a sync records the size; later ones would record a length that
    // was never synced.
    if (!file.Dirty) {
        file.Dirty = true;
        file.Synced_Size = size;
    }
    // Bytes past the end have no old content. In a file of 4096 bytes, a write of 200 at 4000
    // keeps 96, and one at 4096 keeps none, as the cut back to Synced_Size undoes it.
    const int64_t end = std::min(Offset + Amount, size);
    if (end <= Offset)
        return;
    std::string old(size_t(end - Offset), '\0');
    if (r->pMethods->xRead(r, old.data(), int(old.size()), Offset) == SQLITE_OK)
        file.Undo.emplace_back(Offset, std::move(old));
}

int xClose(sqlite3_file* f)
{
    auto* s = reinterpret_cast<TShimFile*>(f);
    const int rc = s->Real->pMethods ? s->Real->pMethods->xClose(s->Real) : SQLITE_OK;
    // SQLite frees the memory without running destructors. The entry in Files stays, so unsynced
    // changes of a closed file can still be undone.
    s->Path.~basic_string();
    return rc;
}

int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), p, n, o); }

int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
{
    std::lock_guard lock(gLayer->Lock);
    // Success is reported so that SQLite carries on as if the data were written. Temporary files
    // count as operations too.
    if (gLayer->Lost())
        return SQLITE_OK;
    keepOld(f, o, n);
    return real(f)->pMethods->xWrite(real(f), p, n, o);
}

int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    std::lock_guard lock(gLayer->Lock);
    // Truncations obey the cut but do not advance the operation count.
    if (gLayer->Cut)
        return SQLITE_OK;
    keepOld(f, size, std::max<int64_t>(sizeOf(real(f)) - size, 0));
    return real(f)->pMethods->xTruncate(real(f), size);
}

int xSync(sqlite3_file* f, int flags)
{
    std::lock_guard lock(gLayer->Lock);
    if (gLayer->Lost())
        return SQLITE_OK;
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    // What is on disk is now the state to return to; the next change starts a new record.
    if (rc == SQLITE_OK && !pathOf(f).empty())
        gLayer->Files.erase(pathOf(f));
    return rc;
}

int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
// Shared memory goes straight to the real VFS: it is neither counted, cut nor restored.
int xShmMap(sqlite3_file* f, int i, int size, int extend, void volatile** p)
{
    return real(f)->pMethods->xShmMap(real(f), i, size, extend, p);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real(f)->pMethods->xFetch(real(f), o, n, p); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); }

const sqlite3_io_methods gMethods = {3,         xClose,      xRead,         xWrite,     xTruncate,
                                     xSync,     xFileSize,   xLock,         xUnlock,    xCheckReservedLock,
                                     xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                                     xShmBarrier, xShmUnmap,  xFetch,        xUnfetch};

int vOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out)
{
    auto* s = reinterpret_cast<TShimFile*>(f);
    s->Base.pMethods = nullptr;
    s->Real = reinterpret_cast<sqlite3_file*>(s + 1);
    new (&s->Path) std::string;
    const int rc = gLayer->Real->xOpen(gLayer->Real, name, s->Real, flags, out);
    // Version 3 is needed because gMethods forwards the shared memory and fetch calls unchecked.
    // Base.pMethods is still null here, so SQLite will not call xClose, and the real file and the
    // string are ended by hand.
    if (rc != SQLITE_OK || !s->Real->pMethods || s->Real->pMethods->iVersion < 3) {
        if (s->Real->pMethods)
            s->Real->pMethods->xClose(s->Real);
        s->Path.~basic_string();
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    if (name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) &&
        !(flags & SQLITE_OPEN_DELETEONCLOSE))
        s->Path = name;
    s->Base.pMethods = &gMethods;
    return SQLITE_OK;
}

int vDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    std::lock_guard lock(gLayer->Lock);
    if (gLayer->Cut)
        return SQLITE_OK;
    // A delete before the cut is final: with its record gone, Restore does not bring the file
    // back.
    gLayer->Files.erase(name);
    return gLayer->Real->xDelete(gLayer->Real, name, syncDir);
}

int vAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return gLayer->Real->xAccess(gLayer->Real, name, flags, out); }
int vFullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return gLayer->Real->xFullPathname(gLayer->Real, name, n, out);
}
void* vDlOpen(sqlite3_vfs*, const char* name) { return gLayer->Real->xDlOpen(gLayer->Real, name); }
void vDlError(sqlite3_vfs*, int n, char* out) { gLayer->Real->xDlError(gLayer->Real, n, out); }
void (*vDlSym(sqlite3_vfs*, void* h, const char* name))(void) { return gLayer->Real->xDlSym(gLayer->Real, h, name); }
void vDlClose(sqlite3_vfs*, void* h) { gLayer->Real->xDlClose(gLayer->Real, h); }
int vRandomness(sqlite3_vfs*, int n, char* out) { return gLayer->Real->xRandomness(gLayer->Real, n, out); }
int vSleep(sqlite3_vfs*, int us) { return gLayer->Real->xSleep(gLayer->Real, us); }
int vCurrentTime(sqlite3_vfs*, double* out) { return gLayer->Real->xCurrentTime(gLayer->Real, out); }
int vGetLastError(sqlite3_vfs*, int n, char* out) { return gLayer->Real->xGetLastError(gLayer->Real, n, out); }
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return gLayer->Real->xCurrentTimeInt64(gLayer->Real, out); }

} // namespace

PowerCutVfs::PowerCutVfs() : d(std::make_unique<Impl>())
{
    d->Real = sqlite3_vfs_find(nullptr);
    sqlite3_vfs& v = d->Vfs;
    v.iVersion = 2;
    // Room for both objects, as vOpen places the real file directly after the shim.
    v.szOsFile = int(sizeof(TShimFile)) + d->Real->szOsFile;
    v.mxPathname = d->Real->mxPathname;
    v.zName = "portavo-power-cut";
    v.xOpen = vOpen;
    v.xDelete = vDelete;
    v.xAccess = vAccess;
    v.xFullPathname = vFullPathname;
    v.xDlOpen = vDlOpen;
    v.xDlError = vDlError;
    v.xDlSym = vDlSym;
    v.xDlClose = vDlClose;
    v.xRandomness = vRandomness;
    v.xSleep = vSleep;
    v.xCurrentTime = vCurrentTime;
    v.xGetLastError = vGetLastError;
    v.xCurrentTimeInt64 = vCurrentTimeInt64;
    // Set before registering, since vOpen uses it as soon as SQLite can choose this VFS.
    gLayer = d.get();
    sqlite3_vfs_register(&v, 1);
}

PowerCutVfs::~PowerCutVfs()
{
    sqlite3_vfs_unregister(&d->Vfs);
    // Registering the real VFS again makes it the default once more.
    sqlite3_vfs_register(d->Real, 1);
    gLayer = nullptr;
}

void PowerCutVfs::Cut()
{
    std::lock_guard lock(d->Lock);
    d->Cut = true;
}

bool PowerCutVfs::IsCut() const
{
    std::lock_guard lock(d->Lock);
    return d->Cut;
}

void PowerCutVfs::Cut_At(int64_t N, std::function<void()> On_Cut)
{
    std::lock_guard lock(d->Lock);
    // N counts from now, not from construction; zero or less disarms the cut.
    d->Cut_At = N > 0 ? d->Operations + N : 0;
    d->On_Cut = std::move(On_Cut);
}

int64_t PowerCutVfs::Operations() const
{
    std::lock_guard lock(d->Lock);
    return d->Operations;
}

void PowerCutVfs::Restore()
{
    std::lock_guard lock(d->Lock);
    for (auto& [path, file] : d->Files) {
        // Works on the files by path, outside SQLite. Connections should be closed first, as
        // closing this descriptor drops the process's POSIX locks on the file. A file that cannot
        // be opened is skipped.
        const int fd = ::open(path.c_str(), O_RDWR);
        if (fd < 0)
            continue;
        // Newest first, so the oldest bytes win: for A overwritten by B and then C, Undo holds A,
        // B; writing B and then A ends with A.
        for (auto it = file.Undo.rbegin(); it != file.Undo.rend(); ++it)
            (void)!::pwrite(fd, it->second.data(), it->second.size(), off_t(it->first));
        (void)!::ftruncate(fd, off_t(file.Synced_Size));
        ::close(fd);
    }
    d->Files.clear();
    d->Cut = false;
    d->Cut_At = 0;
    d->On_Cut = {};
}

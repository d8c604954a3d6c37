/*
 * Implements the Global and Local memory substitutes on top of malloc: each block is a BlockHeader
 * followed by the caller's data, and the pointer handed out is the data's address. Every call that
 * looks a handle up goes through HeaderOf, which steps back one header and accepts it only while
 * it carries the live marker. When HeaderOf gives null, the call fails with ERROR_INVALID_HANDLE.
 * The lock count is changed through atomic_ref, so concurrent GlobalLock and GlobalUnlock calls on
 * one block do not lose counts. GlobalMemoryStatusEx reads its figures from sysinfo and
 * /proc/meminfo.
 */
#include "platform/win32/memory.h"

#include <sys/sysinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/errors.h"

namespace {

// Sits in front of the data; 32 bytes keep the data as aligned as malloc's own result.
struct BlockHeader {
    std::uint64_t magic;
    // Data bytes requested, header excluded. A value of 0 on a moveable block marks the block as
    // discarded.
    std::size_t size;
    std::uint32_t flags;
    // Locks taken while the block is moveable; GlobalLock stops raising the count at
    // GMEM_LOCKCOUNT.
    std::uint32_t lockCount;
    std::uint64_t reserved;
};
static_assert(sizeof(BlockHeader) == 32);

constexpr std::uint64_t liveMagic = 0x6b69766963474d45ull;
constexpr std::uint64_t freedMagic = 0x6b69766963465245ull;
// Far beyond what a recording or image needs; refusing earlier keeps a bad size from reaching the
// allocator (and a 32-bit program could never have asked for it).
constexpr std::size_t maxBlockBytes = std::size_t{1} << 38;

BlockHeader* HeaderOf(const void* mem) {
    if (!mem) {
        return nullptr;
    }
    auto* header = reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(mem))) - 1;
    return header->magic == liveMagic ? header : nullptr;
}

void* DataOf(BlockHeader* header) {
    return header + 1;
}

bool IsDiscarded(const BlockHeader* header) {
    // A moveable block of size 0 counts as discarded, whether it was allocated with 0 bytes or
    // reallocated to 0. GlobalLock then refuses it with ERROR_DISCARDED.
    return header->size == 0 && (header->flags & GMEM_MOVEABLE);
}

std::uint32_t& LockCountOf(BlockHeader* header) {
    return header->lockCount;
}

std::uint32_t LoadLockCount(BlockHeader* header) {
    return std::atomic_ref<std::uint32_t>(LockCountOf(header)).load();
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (bytes > maxBlockBytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + bytes));
    if (!header) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    header->magic = liveMagic;
    header->size = bytes;
    header->flags = flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_ZEROINIT);
    header->lockCount = 0;
    header->reserved = 0;
    if (flags & GMEM_ZEROINIT) {
        std::memset(DataOf(header), 0, bytes);
    }
    SetLastError(ERROR_SUCCESS);
    return DataOf(header);
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
    BlockHeader* header = HeaderOf(mem);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // With GMEM_MODIFY, bytes is ignored, and the ZEROINIT bit and the lock count stay as they
    // are.
    if (flags & GMEM_MODIFY) {
        // Only the block's kind changes; its size and contents stay.
        header->flags = (header->flags & ~(GMEM_MOVEABLE | GMEM_DISCARDABLE)) |
                        (flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE));
        SetLastError(ERROR_SUCCESS);
        return mem;
    }
    if (bytes > maxBlockBytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const std::size_t oldSize = header->size;
    // realloc may move the block. On success the caller must use the returned pointer and not mem.
    // The marker, flags and lock count travel with the copied header.
    auto* grown = static_cast<BlockHeader*>(std::realloc(header, sizeof(BlockHeader) + bytes));
    if (!grown) {
        // The old block is untouched and still belongs to the caller.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    grown->size = bytes;
    // Only the grown tail is zeroed. Growing from 10 to 16 bytes clears data bytes 10 through 15
    // and leaves the first 10 as they were.
    if ((flags & GMEM_ZEROINIT) && bytes > oldSize) {
        std::memset(static_cast<char*>(DataOf(grown)) + oldSize, 0, bytes - oldSize);
    }
    SetLastError(ERROR_SUCCESS);
    return DataOf(grown);
}

LPVOID GlobalLock(HGLOBAL mem) {
    BlockHeader* header = HeaderOf(mem);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (IsDiscarded(header)) {
        SetLastError(ERROR_DISCARDED);
        return nullptr;
    }
    if (header->flags & GMEM_MOVEABLE) {
        std::atomic_ref<std::uint32_t> count(LockCountOf(header));
        std::uint32_t current = count.load();
        // compare_exchange_weak reloads current when it fails, so the loop retries until it has
        // added one or the count has reached GMEM_LOCKCOUNT, where the count stays.
        while (current < GMEM_LOCKCOUNT && !count.compare_exchange_weak(current, current + 1)) {
        }
    }
    return mem;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    BlockHeader* header = HeaderOf(mem);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!(header->flags & GMEM_MOVEABLE)) {
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    }
    std::atomic_ref<std::uint32_t> count(LockCountOf(header));
    std::uint32_t current = count.load();
    do {
        if (current == 0) {
            SetLastError(ERROR_NOT_LOCKED);
            return FALSE;
        }
    } while (!count.compare_exchange_weak(current, current - 1));
    // current holds the value from before the decrement. From a count of 2, one call leaves 1 and
    // returns TRUE, and the next leaves 0 and returns FALSE with ERROR_SUCCESS. A third call finds
    // 0 and sets ERROR_NOT_LOCKED.
    if (current - 1 == 0) {
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    }
    return TRUE;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    if (!mem) {
        return nullptr;
    }
    BlockHeader* header = HeaderOf(mem);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return mem;
    }
    header->magic = freedMagic;
    std::free(header);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL mem) {
    BlockHeader* header = HeaderOf(mem);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return header->size;
}

UINT GlobalFlags(HGLOBAL mem) {
    BlockHeader* header = HeaderOf(mem);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GMEM_INVALID_HANDLE;
    }
    // The low byte is the lock count. Example: a discardable moveable block locked twice reports 2
    // | GMEM_DISCARDABLE.
    UINT flags = LoadLockCount(header) & GMEM_LOCKCOUNT;
    if (header->flags & GMEM_DISCARDABLE) {
        flags |= GMEM_DISCARDABLE;
    }
    if (IsDiscarded(header)) {
        flags |= GMEM_DISCARDED;
    }
    return flags;
}

HGLOBAL GlobalHandle(LPCVOID mem) {
    if (!HeaderOf(mem)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<LPVOID>(mem);
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
    return GlobalAlloc(flags, bytes);
}

HLOCAL LocalFree(HLOCAL mem) {
    return GlobalFree(mem);
}

namespace {

// MemAvailable of /proc/meminfo in bytes; 0 when the kernel does not give it.
ULONGLONG MemAvailable() {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f)
        return 0;
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1)
            break;
    }
    std::fclose(f);
    return kib * 1024ull;
}

} // namespace

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status) {
    struct sysinfo info {};
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX) || sysinfo(&info) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A mem_unit of 0 is taken as 1, so the sysinfo counts still scale to bytes.
    const ULONGLONG unit = info.mem_unit ? info.mem_unit : 1;
    const ULONGLONG total = info.totalram * unit;
    ULONGLONG available = MemAvailable();
    // Falls back to free plus buffer memory when /proc/meminfo gives nothing, or gives a figure
    // above the total.
    if (available == 0 || available > total)
        available = (info.freeram + info.bufferram) * unit;
    status->ullTotalPhys = total;
    status->ullAvailPhys = available;
    // Percentage in use: a total of 8 GiB with 2 GiB available gives 100 - 25 = 75. A total of 0
    // gives 0.
    status->dwMemoryLoad = total ? static_cast<DWORD>(100 - available * 100 / total) : 0;
    status->ullTotalPageFile = total + info.totalswap * unit;
    status->ullAvailPageFile = available + info.freeswap * unit;
    // The user half of a 48-bit address space.
    status->ullTotalVirtual = 1ull << 47;
    status->ullAvailVirtual = status->ullTotalVirtual;
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}

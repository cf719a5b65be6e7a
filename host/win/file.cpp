// Files, error codes and global memory of the Windows stand-in: wide file
// names become UTF-8 platform paths, the last error is kept per thread, and
// global blocks are tracked so that bitmap reads can be bounded.
#include "host/win/internal.h"

#include "host/db/dbutf8.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <unistd.h>

namespace {

// Turns Windows-style calls on files, error codes and memory blocks into POSIX calls and heap
// blocks. Values of errno pass through errnoToWin into a per-thread code, and FormatMessageW makes
// text of such a code, drawing on GlobalAlloc when the caller wants the buffer made for it. Blocks
// are registered twice, by handle and by the address of their bytes, under one mutex; GlobalAlloc
// enters a block in both registries and GlobalFree removes it from both, so the two must change
// together.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// Several errno values share one Windows code, so the mapping cannot be reversed. An unlisted
// value becomes ERROR_INVALID_DATA, which keeps a failure from reading as success.
DWORD errnoToWin(int err) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC: return ERROR_DISK_FULL;
    default: return ERROR_INVALID_DATA;
    }
}

// Has a text for every code errnoToWin returns. Null tells FormatMessageW to build a numbered
// message instead.
const wchar_t* systemMessage(DWORD code) {
    switch (code) {
    case ERROR_SUCCESS: return L"操作成功完成。";
    case ERROR_FILE_NOT_FOUND: return L"系统找不到指定的文件。";
    case ERROR_PATH_NOT_FOUND: return L"系统找不到指定的路径。";
    case ERROR_ACCESS_DENIED: return L"拒绝访问。";
    case ERROR_INVALID_HANDLE: return L"句柄无效。";
    case ERROR_NOT_ENOUGH_MEMORY: return L"存储空间不足，无法处理此命令。";
    case ERROR_INVALID_DATA: return L"数据无效。";
    case ERROR_SHARING_VIOLATION: return L"另一个程序正在使用此文件，进程无法访问。";
    case ERROR_HANDLE_EOF: return L"已到文件结尾。";
    case ERROR_FILE_EXISTS: return L"文件存在。";
    case ERROR_INVALID_PARAMETER: return L"参数错误。";
    case ERROR_DISK_FULL: return L"磁盘空间不足。";
    default: return nullptr;
    }
}

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }
void korSetLastErrorFromErrno(int err) { t_lastError = errnoToWin(err); }

// Returns the text's length without its terminating null, or 0 with the last error set. The
// message source, language and arguments are ignored.
DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size,
                     void*) {
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring text;
    if (const wchar_t* known = systemMessage(messageId))
        text = known;
    else
        text = L"错误代码 " + std::to_wstring(messageId) + L"。";
    text += L"\r\n";
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        HLOCAL mem = GlobalAlloc(GMEM_FIXED, (text.size() + 1) * sizeof(wchar_t));
        if (!mem) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        // The lock taken here is not undone; GlobalFree does not look at the count, so the block
        // can still be freed.
        auto* out = static_cast<wchar_t*>(GlobalLock(mem));
        std::wmemcpy(out, text.c_str(), text.size() + 1);
        // With ALLOCATE_BUFFER the caller passes the address of its pointer;
        // it receives the text of a fixed block, which LocalFree takes back.
        *reinterpret_cast<LPWSTR*>(buffer) = out;
        return static_cast<DWORD>(text.size());
    }
    // Room for the null is required: a five-character message plus its line break is 7 characters,
    // so size 7 fails and 8 succeeds. Nothing is written on failure.
    if (size <= text.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

// ---------------------------------------------------------------- UTF-8
std::string korToUtf8(const std::wstring& text) { return korWideToUtf8(text); }

std::wstring korFromUtf8(const std::string& text) { return korUtf8ToWide(text); }

// ---------------------------------------------------------------- paths, files
std::string korPlatformPath(const std::wstring& windowsPath) {
    std::wstring p;
    p.reserve(windowsPath.size());
    // Runs of separators shrink to one, so a\\b and a\/b both give a/b. This holds at the start
    // too: two leading separators become one.
    for (wchar_t c : windowsPath) {
        const wchar_t s = c == L'\\' ? L'/' : c;
        if (s == L'/' && !p.empty() && p.back() == L'/') continue;
        p += s;
    }
    return korToUtf8(p);
}

FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
    if (!path || !mode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        errno = EINVAL;
        return nullptr;
    }
    std::string m;
    // The scan ends at the comma so that no letter of an encoding name is taken for a mode letter:
    // "rt, ccs=UTF-8" gives "r".
    for (const wchar_t* c = mode; *c; ++c) {
        // The C library knows r, w, a, + and b; Windows' t and ccs= add nothing here.
        if (*c == L'r' || *c == L'w' || *c == L'a' || *c == L'+' || *c == L'b')
            m += static_cast<char>(*c);
        else if (*c == L',')
            break;
    }
    FILE* f = std::fopen(korPlatformPath(path).c_str(), m.c_str());
    if (!f) korSetLastErrorFromErrno(errno);
    return f;
}

BOOL DeleteFileW(LPCWSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // On POSIX this removes the name; a stream already open on the file goes on working until it
    // is closed.
    if (::unlink(korPlatformPath(path).c_str()) == 0) return TRUE;
    korSetLastErrorFromErrno(errno);
    return FALSE;
}

// ---------------------------------------------------------------- global memory
struct KorGlobalBlock {
    std::unique_ptr<unsigned char[]> data;
    // The bytes asked for, which can be 0 although data then holds one byte.
    size_t size = 0;
    int locks = 0;
};

namespace {

// Guards both registries and the lock counts. liveBlock does not take it, so its callers must hold
// it; the mutex is not recursive, and a second lock on the same thread would be an error.
std::mutex g_blockMutex;
// Built on first use, so it exists even for an allocation made during static initialisation.
// korGlobalBytesFrom depends on the map being ordered by address.
std::map<const unsigned char*, KorGlobalBlock*>& blocksByAddress() {
    static std::map<const unsigned char*, KorGlobalBlock*> blocks;
    return blocks;
}

std::set<const KorGlobalBlock*>& blockHandles() {
    static std::set<const KorGlobalBlock*> handles;
    return handles;
}

// A handle names its block; as in Windows, the address of a block's bytes
// names it too (what a fixed block's owner keeps).
KorGlobalBlock* liveBlock(HGLOBAL mem) {
    if (!mem) return nullptr;
    if (blockHandles().count(mem)) return mem;
    // Matches the first byte of a block and no address further in. The pointer is compared but not
    // read, so a stale one can be looked up.
    const auto it = blocksByAddress().find(reinterpret_cast<const unsigned char*>(mem));
    return it == blocksByAddress().end() ? nullptr : it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
    auto* block = new (std::nothrow) KorGlobalBlock;
    if (!block) return nullptr;
    // One byte at least, so that every block has an address of its own.
    block->data.reset(new (std::nothrow) unsigned char[bytes ? bytes : 1]);
    if (!block->data) {
        delete block;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block->size = bytes;
    if (flags & GMEM_ZEROINIT) std::memset(block->data.get(), 0, bytes ? bytes : 1);
    // Registration comes last, when the block is complete, since other threads can find it from
    // then on.
    std::lock_guard lock(g_blockMutex);
    blocksByAddress()[block->data.get()] = block;
    blockHandles().insert(block);
    return block;
}

LPVOID GlobalLock(HGLOBAL mem) {
    std::lock_guard lock(g_blockMutex);
    KorGlobalBlock* block = liveBlock(mem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++block->locks;
    return block->data.get();
}

// TRUE means the block is still locked: after two locks the first unlock returns TRUE and the
// second FALSE. An unknown or unlocked block also gives FALSE.
BOOL GlobalUnlock(HGLOBAL mem) {
    std::lock_guard lock(g_blockMutex);
    KorGlobalBlock* block = liveBlock(mem);
    if (!block || block->locks == 0) return FALSE;
    return --block->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    std::lock_guard lock(g_blockMutex);
    KorGlobalBlock* block = liveBlock(mem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return mem;
    }
    // Both entries go before the delete, because the map's key is read from the block itself.
    blocksByAddress().erase(block->data.get());
    blockHandles().erase(block);
    delete block;
    return nullptr;
}

size_t GlobalSize(HGLOBAL mem) {
    std::lock_guard lock(g_blockMutex);
    KorGlobalBlock* block = liveBlock(mem);
    return block ? block->size : 0;
}

// Null is answered here because GlobalFree would report it as an invalid handle.
HLOCAL LocalFree(HLOCAL mem) { return mem ? GlobalFree(mem) : nullptr; }

size_t korGlobalBytesFrom(const void* p) {
    const auto* q = static_cast<const unsigned char*>(p);
    std::lock_guard lock(g_blockMutex);
    auto& blocks = blocksByAddress();
    // Finds the first block starting after q; the one before it is the sole candidate to contain
    // q. With a block of 100 bytes at address 1000, q = 1040 gives 60 and q = 1100 gives 0.
    auto it = blocks.upper_bound(q);
    if (it == blocks.begin()) return 0;
    --it;
    const KorGlobalBlock* block = it->second;
    if (q >= it->first + block->size) return 0;
    return static_cast<size_t>(it->first + block->size - q);
}

// Run-time class records, exceptions and CFile of the MFC stand-in.
#include "host/mfc/afx.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

// Supplies class records, heap-allocated exceptions and an unbuffered file class over POSIX
// descriptors. A CFile holds one descriptor, with -1 meaning closed, and Open also enters it in a
// process-wide table that later opens consult for share conflicts; Close and Abort take it out
// again. Failures travel as Windows error codes: Open fills the caller's CFileException and
// returns FALSE, while the constructor and the read, write and seek calls throw.
CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr,
                                       nullptr, nullptr};

// Compares record addresses, not names, and starts with this record, so a class counts as derived
// from itself.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c; c = c->GetBaseClass())
        if (c == base) return TRUE;
    return FALSE;
}

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CFile, CObject)

BOOL CException::GetErrorMessage(LPTSTR buffer, UINT size, UINT*) const {
    if (buffer && size) buffer[0] = 0;
    return FALSE;
}

BOOL CFileException::GetErrorMessage(LPTSTR buffer, UINT size, UINT*) const {
    if (!buffer || size == 0) return FALSE;
    LPWSTR text = nullptr;
    CString message;
    if (m_lOsError >= 0 &&
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
                       static_cast<DWORD>(m_lOsError), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr)) {
        message = text;
        LocalFree(reinterpret_cast<HLOCAL>(text));
    }
    // System texts end in a line break, which would otherwise stay at the end of the message.
    message.TrimRight();
    if (!m_strFileName.IsEmpty()) message = m_strFileName + L": " + message;
    // One place is kept for the terminator, since wcscpy_s treats a text that does not fit as an
    // error: size 10 copies at most 9 characters.
    wcscpy_s(buffer, size, message.Left(static_cast<int>(size) - 1));
    return TRUE;
}

void AfxThrowUserException() { throw new CUserException; }
void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AfxThrowFileException(int cause, LONG osError, LPCTSTR fileName) {
    throw new CFileException(cause, osError, fileName);
}

// ---------------------------------------------------------------- CFile
namespace {

// The files this process has open, by device and inode, with what each
// open allows the others; POSIX has no share modes of its own.
struct OpenFile {
    UINT access;  // modeRead, modeWrite or modeReadWrite
    UINT share;
};
// A multimap, because one file can be open several times at once. The key is the file itself, so
// two different paths to it still meet.
std::multimap<std::pair<dev_t, ino_t>, std::pair<int, OpenFile>>& openFiles() {
    static std::multimap<std::pair<dev_t, ino_t>, std::pair<int, OpenFile>> files;
    return files;
}

bool reads(UINT access) { return access == CFile::modeRead || access == CFile::modeReadWrite; }
bool writes(UINT access) { return access == CFile::modeWrite || access == CFile::modeReadWrite; }
// Whether an open made with this share mode refuses another one that wants this access. With no
// share flag the default case applies, so a second open is refused even for reading.
bool denies(UINT share, UINT access) {
    switch (share) {
    case CFile::shareDenyNone: return false;
    case CFile::shareDenyRead: return reads(access);
    case CFile::shareDenyWrite: return writes(access);
    default: return true;  // exclusive and compatibility mode
    }
}

int causeOf(DWORD win) {
    switch (win) {
    case ERROR_FILE_NOT_FOUND: return CFileException::fileNotFound;
    case ERROR_PATH_NOT_FOUND: return CFileException::badPath;
    case ERROR_ACCESS_DENIED: return CFileException::accessDenied;
    case ERROR_SHARING_VIOLATION: return CFileException::sharingViolation;
    case ERROR_DISK_FULL: return CFileException::diskFull;
    default: return CFileException::genericException;
    }
}

// Searches by descriptor, as the key is not known here. Callers run it before the descriptor is
// closed, because the system may give the number to the next open.
void forget(int fd) {
    auto& files = openFiles();
    for (auto it = files.begin(); it != files.end(); ++it)
        if (it->second.first == fd) {
            files.erase(it);
            return;
        }
}

}  // namespace

CFile::CFile(LPCTSTR fileName, UINT openFlags) {
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile() {
    // Abort is used because Close can throw, which a destructor must not do.
    if (m_fd >= 0) Abort();
}

BOOL CFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error) {
    if (m_fd >= 0) Close();
    m_strFileName = fileName;
    auto fail = [&](DWORD win) {
        SetLastError(win);
        if (error) {
            error->m_cause = causeOf(win);
            error->m_lOsError = static_cast<LONG>(win);
            error->m_strFileName = fileName;
        }
        return FALSE;
    };
    if (!fileName) return fail(ERROR_INVALID_PARAMETER);
    const UINT access = openFlags & 3;
    const UINT share = openFlags & 0x70;
    int flags = access == modeRead ? O_RDONLY : access == modeWrite ? O_WRONLY : O_RDWR;
    if (openFlags & modeCreate) flags |= O_CREAT | ((openFlags & modeNoTruncate) ? 0 : O_TRUNC);
    flags |= O_CLOEXEC;
    const std::string path = korPlatformPath(fileName);
    // The share check comes before the file is touched, so that a refused
    // create does not truncate a file another open is using.
    struct stat st {};
    // A file that does not exist yet has no entries to conflict with.
    if (::stat(path.c_str(), &st) == 0) {
        auto range = openFiles().equal_range({st.st_dev, st.st_ino});
        for (auto it = range.first; it != range.second; ++it) {
            const OpenFile& other = it->second.second;
            // Both directions count. If the first open denies writing and the second wants to
            // write, the first test refuses it; if the first is writing and the second denies
            // writing, the second test does.
            if (denies(other.share, access) || denies(share, other.access)) return fail(ERROR_SHARING_VIOLATION);
        }
    }
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        // A file that was to be created is missing its folder.
        if (errno == ENOENT && (flags & O_CREAT)) return fail(ERROR_PATH_NOT_FOUND);
        korSetLastErrorFromErrno(errno);
        return fail(GetLastError());
    }
    // POSIX opens a folder for reading without complaint, so it is refused here. The fstat also
    // fetches the identity of a file that open has just created, which the table entry needs.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(ERROR_ACCESS_DENIED);
    }
    openFiles().insert({{st.st_dev, st.st_ino}, {fd, OpenFile{access, share}}});
    m_fd = fd;
    m_flags = openFlags;
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
    if (m_fd < 0) AfxThrowFileException(CFileException::genericException, ERROR_INVALID_HANDLE, m_strFileName);
    UINT done = 0;
    auto* p = static_cast<unsigned char*>(buffer);
    // read may return less than asked, so it is repeated until count is reached or the file ends:
    // 100 bytes asked with 60 left returns 60 and no error.
    while (done < count) {
        const ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            korSetLastErrorFromErrno(errno);
            AfxThrowFileException(CFileException::hardIO, static_cast<LONG>(GetLastError()), m_strFileName);
        }
        if (n == 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count) {
    if (m_fd < 0) AfxThrowFileException(CFileException::genericException, ERROR_INVALID_HANDLE, m_strFileName);
    UINT done = 0;
    const auto* p = static_cast<const unsigned char*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(m_fd, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is reported as a full disk.
            korSetLastErrorFromErrno(n < 0 ? errno : ENOSPC);
            AfxThrowFileException(causeOf(GetLastError()), static_cast<LONG>(GetLastError()), m_strFileName);
        }
        done += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    const off_t at = m_fd >= 0 ? ::lseek(m_fd, static_cast<off_t>(offset), whence) : -1;
    if (at < 0) AfxThrowFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER, m_strFileName);
    return static_cast<ULONGLONG>(at);
}

ULONGLONG CFile::GetLength() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        AfxThrowFileException(CFileException::genericException, ERROR_INVALID_HANDLE, m_strFileName);
    return static_cast<ULONGLONG>(st.st_size);
}

ULONGLONG CFile::GetPosition() const {
    // Seeking by 0 from the current place reports the offset without moving it.
    const off_t at = m_fd >= 0 ? ::lseek(m_fd, 0, SEEK_CUR) : -1;
    if (at < 0) AfxThrowFileException(CFileException::genericException, ERROR_INVALID_HANDLE, m_strFileName);
    return static_cast<ULONGLONG>(at);
}

void CFile::Flush() {
    if (m_fd >= 0) ::fsync(m_fd);
}

void CFile::Close() {
    if (m_fd < 0) return;
    forget(m_fd);
    const int rc = ::close(m_fd);
    // Cleared before the throw, so that the destructor does not close the same number again.
    m_fd = -1;
    if (rc != 0) {
        korSetLastErrorFromErrno(errno);
        AfxThrowFileException(CFileException::hardIO, static_cast<LONG>(GetLastError()), m_strFileName);
    }
}

void CFile::Abort() {
    if (m_fd < 0) return;
    forget(m_fd);
    ::close(m_fd);
    m_fd = -1;
}

CString CFile::GetFileName() const {
    // ReverseFind gives -1 without a separator, and Mid(0) is then the whole name. For
    // C:\dwg\a.dwg the last separator is at 6, so Mid(7) gives a.dwg.
    const int slash = std::max(m_strFileName.ReverseFind(L'\\'), m_strFileName.ReverseFind(L'/'));
    return m_strFileName.Mid(slash + 1);
}

// Tests of CFile: reading, writing and seeking, share modes among the
// files the process has open, and the exceptions of a failed open.
#include "host/mfc/afx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test starts with an empty folder of its own. The process id in the folder's name keeps test
// processes running at the same time apart, while tests in one process reuse the same path, so
// SetUp clears it before creating it.
class MfcFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("kormfc_file_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // A Windows-style name of a file in the folder.
    CString name(const wchar_t* file) const { return CString(korFromUtf8(m_dir.string())) + L"\\" + file; }
    fs::path m_dir;
};

}  // namespace

TEST_F(MfcFileTest, WritesReadsAndSeeks) {
    const CString path = name(L"状态.tdl");
    {
        CFile out(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        const char data[] = "0123456789";
        // The array holds 11 bytes with its terminator; passing 10 keeps the zero out of the file,
        // and the lengths and the seek from the end below rely on that.
        out.Write(data, 10);
        EXPECT_EQ(out.GetLength(), 10u);
        EXPECT_EQ(out.GetFileName(), L"状态.tdl");
    }
    CFile in;
    ASSERT_TRUE(in.Open(path, CFile::modeRead | CFile::shareDenyWrite));
    // Zero-filled, so the three bytes read below end in a terminator and can be compared as a
    // string.
    char buffer[16] = {};
    EXPECT_EQ(in.Seek(4, CFile::begin), 4u);
    EXPECT_EQ(in.Read(buffer, 3), 3u);
    EXPECT_STREQ(buffer, "456");
    // Two back from the end of 10 bytes is offset 8, which leaves "89" for a read that asks for
    // 16.
    EXPECT_EQ(in.Seek(-2, CFile::end), 8u);
    EXPECT_EQ(in.Read(buffer, 16), 2u);  // a short read at the end
    EXPECT_EQ(in.GetPosition(), 10u);
    in.Close();
    EXPECT_FALSE(in.IsOpen());

    // modeNoTruncate keeps what is there.
    CFile again(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
    EXPECT_EQ(again.GetLength(), 10u);
}

TEST_F(MfcFileTest, ShareModesAmongOpenFiles) {
    const CString path = name(L"shared.dat");
    { CFile create(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone); }
    // Both directions count: the first open's share mode must admit the second's access, and the
    // second's share mode must admit the access the first already holds. In the last row the first
    // denies nothing, yet the second is refused because it denies the writing already under way.
    struct Case {
        const char* name;
        UINT first, second;
        bool allowed;
    } cases[] = {
        {"deny none, then write", CFile::modeRead | CFile::shareDenyNone, CFile::modeWrite | CFile::shareDenyNone, true},
        {"deny write, then write", CFile::modeRead | CFile::shareDenyWrite, CFile::modeWrite | CFile::shareDenyNone, false},
        {"deny write, then read", CFile::modeRead | CFile::shareDenyWrite, CFile::modeRead | CFile::shareDenyNone, true},
        {"deny read, then read", CFile::modeWrite | CFile::shareDenyRead, CFile::modeRead | CFile::shareDenyNone, false},
        {"exclusive, then read", CFile::modeRead | CFile::shareExclusive, CFile::modeRead | CFile::shareDenyNone, false},
        {"second denies the first's writing", CFile::modeWrite | CFile::shareDenyNone, CFile::modeRead | CFile::shareDenyWrite, false},
    };
    for (const Case& c : cases) {
        // Both files are local to the pass, so their destructors close them before the next row
        // opens the same path.
        CFile first;
        ASSERT_TRUE(first.Open(path, c.first)) << c.name;
        CFile second;
        CFileException error;
        EXPECT_EQ(second.Open(path, c.second, &error) != FALSE, c.allowed) << c.name;
        if (!c.allowed) {
            EXPECT_EQ(error.m_cause, CFileException::sharingViolation) << c.name;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << c.name;
        }
    }
    // Once closed, the file is free again.
    CFile alone;
    EXPECT_TRUE(alone.Open(path, CFile::modeWrite | CFile::shareExclusive));
}

TEST_F(MfcFileTest, AMissingFileThrowsWithTheSystemText) {
    const CString path = name(L"没有.kor");
    try {
        CFile file(path, CFile::modeRead);
        FAIL() << "opened a missing file";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e->m_strFileName, path);
        wchar_t text[256];
        EXPECT_TRUE(e->GetErrorMessage(text, 256));
        EXPECT_NE(std::wstring(text).find(L"没有.kor"), std::wstring::npos) << korToUtf8(text);
        // MFC throws this exception by pointer and the catcher must release it, so this comes
        // after the last use of e.
        e->Delete();
    }
    CFile file;
    // The folder "missing" does not exist and modeCreate makes only the file, hence a path error
    // rather than a file error.
    EXPECT_FALSE(file.Open(name(L"missing\\x.kor"), CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// The point comparison, number text and the two folders of the tool library.
#include "kor01/arxtools.h"
#include "kor01/pnxpath.h"

#include "host/ed/edget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ComparePPTest, XAndYWithinATenThousandthZIgnored) {
    struct Case {
        AcGePoint3d a, b;
        bool same;
    };
    // The second row is off by 0.00009 in both axes, a distance of about 0.000127, and still
    // passes: each axis is compared by itself. The tolerance is absolute and does not grow at 1e6.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, true},
        {{100, 200, 0}, {100.00009, 199.99991, 0}, true},  // just inside the tolerance
        {{100, 200, 0}, {100.00011, 200, 0}, false},      // just past it in x
        {{100, 200, 0}, {100, 199.99989, 0}, false},      // just past it in y
        {{5, 5, 0}, {5, 5, 1000}, true},                  // z does not count
        {{-3, 4, 0}, {3, 4, 0}, false},
        {{1e6, 1e6, 0}, {1e6 + 5e-5, 1e6 - 5e-5, 7}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GUTools.ComparePP(c.a, c.b), c.same) << c.a.x << "," << c.a.y << " vs " << c.b.x << "," << c.b.y;
        // Swapping the points must not matter, and the 2D form must agree, as z is ignored.
        EXPECT_EQ(GUTools.ComparePP(c.b, c.a), c.same);
        EXPECT_EQ(GUTools.ComparePP(c.a.convert2d(), c.b.convert2d()), c.same);
    }
}

TEST(PnxFtoaTest, FixedDecimals) {
    struct Case {
        double value;
        int decimals;
        const wchar_t* text;
    };
    // 1.25 is exact in binary, a true tie that goes to the even digit; 1.35 is stored slightly
    // above and rounds up. -0.04 loses its sign along with its digits.
    const Case cases[] = {
        {12.0, 1, L"12.0"}, {12.0, 0, L"12"},      {1.25, 1, L"1.2"},  // printf rounds the binary value
        {1.35, 1, L"1.4"},  {-0.04, 1, L"0.0"},    {-2.5, 2, L"-2.50"},
        {3.14159, 3, L"3.142"}, {1e6, 2, L"1000000.00"}, {0.5, -1, L"0"},  // negative decimals: none
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pnx_ftoa(c.value, c.decimals, 0), c.text) << c.value << " with " << c.decimals;
}

// Host folders and environment variables outlive a test in the same process, so they are cleared
// after each one, even a failed one.
class FolderTest : public ::testing::Test {
protected:
    void TearDown() override {
        korEdSetHostFolders("", "");
        unsetenv("KOR_SYSTEM_DIR");
        unsetenv("KOR_LIBRARY_DIR");
    }
};

TEST_F(FolderTest, HostFoldersFirstThenEnvironmentNoTrailingSeparator) {
    korEdSetHostFolders("", "");
    setenv("KOR_SYSTEM_DIR", "/tmp/kor/system/", 1);
    setenv("KOR_LIBRARY_DIR", "/tmp/kor/lib\\", 1);
    EXPECT_EQ(Pnx_GetPnxPath(), L"/tmp/kor/system");
    EXPECT_EQ(Pnx_GetSysPath(), L"/tmp/kor/lib");

    // Both variables are still set here, which shows that the host folders win over them.
    korEdSetHostFolders("/data/系统//", "/data/lib");
    EXPECT_EQ(Pnx_GetPnxPath(), L"/data/系统");
    EXPECT_EQ(Pnx_GetSysPath(), L"/data/lib");

    korEdSetHostFolders("", "");
    unsetenv("KOR_SYSTEM_DIR");
    unsetenv("KOR_LIBRARY_DIR");
    EXPECT_EQ(Pnx_GetPnxPath(), L"");
    EXPECT_EQ(Pnx_GetSysPath(), L"");
}


}  // namespace

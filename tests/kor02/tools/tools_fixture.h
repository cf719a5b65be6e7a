// The fixture of the design-tool tests: the device placement fixture plus
// reading and writing the device and cable fields the tools touch, the
// texts of a block's attributes, and window selection lines.
#pragma once

#include "tests/kor02/placement/devices_support.h"

#include <functional>
#include <string>
#include <vector>

class CKorLine;
class CKorNote;

class ToolsTest : public DevicesTest {
protected:
    // Opens the device (or cable) for writing, lets change edit it, closes it.
    static void editDevice(AcDbObjectId id, const std::function<void(CKorNote&)>& change);
    static void editCable(AcDbObjectId id, const std::function<void(CKorLine&)>& change);
    // Reads a copy of a field through an open for reading.
    template <class T>
    static T deviceField(AcDbObjectId id, T CKorNote::*field);
    template <class T>
    static T cableField(AcDbObjectId id, T CKorLine::*field);
    static void readDeviceWith(AcDbObjectId id, const std::function<void(const CKorNote&)>& read);
    static void readCableWith(AcDbObjectId id, const std::function<void(const CKorLine&)>& read);

    // "tag=text" of every attribute of the block reference, sorted.
    static std::vector<std::wstring> attributes(AcDbObjectId blockRef);
    static AcGePoint3d position(AcDbObjectId blockRef);
    // The lines that answer a selection prompt with a window and end it.
    static std::vector<std::wstring> window(double x1, double y1, double x2, double y2);
    // Lines a + b.
    static std::vector<std::wstring> join(std::vector<std::wstring> a, const std::vector<std::wstring>& b);
};

template <class T>
T ToolsTest::deviceField(AcDbObjectId id, T CKorNote::*field) {
    T value{};
    readDeviceWith(id, [&](const CKorNote& note) { value = note.*field; });
    return value;
}

template <class T>
T ToolsTest::cableField(AcDbObjectId id, T CKorLine::*field) {
    T value{};
    readCableWith(id, [&](const CKorLine& line) { value = line.*field; });
    return value;
}

// The design-tool fixture's helpers.
#include "tests/kor02/tools/tools_fixture.h"

#include "kor02/model/korline.h"
#include "kor02/model/kornote.h"
#include "kordb/kordb.h"

#include <algorithm>

void ToolsTest::editDevice(AcDbObjectId id, const std::function<void(CKorNote&)>& change) {
    VQDefEntity* object = GUEntity.OpenDefEntity(id, 2, false);
    ASSERT_NE(CKorNote::Cast(object), nullptr);
    change(*CKorNote::Cast(object));
    object->CloseDefEntity();
}

void ToolsTest::editCable(AcDbObjectId id, const std::function<void(CKorLine&)>& change) {
    VQDefEntity* object = GUEntity.OpenDefEntity(id, 2, false);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->IsKindOf(&CKorLine::classCKorLine));
    change(*static_cast<CKorLine*>(object));
    object->CloseDefEntity();
}

void ToolsTest::readDeviceWith(AcDbObjectId id, const std::function<void(const CKorNote&)>& read) {
    VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
    ASSERT_NE(CKorNote::Cast(object), nullptr);
    read(*CKorNote::Cast(object));
    object->CloseDefEntity();
}

void ToolsTest::readCableWith(AcDbObjectId id, const std::function<void(const CKorLine&)>& read) {
    VQDefEntity* object = GUEntity.OpenDefEntity(id, 1, false);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->IsKindOf(&CKorLine::classCKorLine));
    read(*static_cast<const CKorLine*>(object));
    object->CloseDefEntity();
}

std::vector<std::wstring> ToolsTest::attributes(AcDbObjectId blockRef) {
    std::vector<std::wstring> out;
    AcDbObjectPointer<AcDbBlockReference> block(blockRef, AcDb::kForRead);
    if (!block) return out;
    AcDbObjectIterator* it = block->attributeIterator();
    for (it->start(); !it->done(); it->step()) {
        AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForRead);
        if (attribute && !attribute->isErased())
            out.push_back(std::wstring(attribute->tag()) + L"=" + attribute->textString());
    }
    delete it;
    std::sort(out.begin(), out.end());
    return out;
}

AcGePoint3d ToolsTest::position(AcDbObjectId blockRef) {
    AcDbObjectPointer<AcDbBlockReference> block(blockRef, AcDb::kForRead);
    return block ? block->position() : AcGePoint3d(-1e300, -1e300, 0);
}

std::vector<std::wstring> ToolsTest::window(double x1, double y1, double x2, double y2) {
    auto point = [](double x, double y) { return std::to_wstring(x) + L"," + std::to_wstring(y); };
    return {L"W", point(x1, y1), point(x2, y2), L""};
}

std::vector<std::wstring> ToolsTest::join(std::vector<std::wstring> a, const std::vector<std::wstring>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

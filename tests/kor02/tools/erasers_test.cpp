// The attribute erasers: by tag, ignoring case.
#include "tests/kor02/placement/devices_support.h"

#include "kor02/tools/erasers.h"

#include <algorithm>

namespace {

class ErasersTest : public DevicesTest {
protected:
    // A block reference with attributes of these tags.
    AcDbObjectId blockWith(const std::vector<const wchar_t*>& tags) {
        const AcDbObjectId id = placeDevice(L"负载", {0, 0, 0}, 0, 10, 10000);
        AcDbObjectPointer<AcDbBlockReference> block(id, AcDb::kForWrite);
        for (const wchar_t* tag : tags) {
            auto* attribute = new AcDbAttribute(AcGePoint3d(0, 0, 0), L"x", tag);
            AcDbObjectId attributeId;
            block->appendAttribute(attributeId, attribute);
            attribute->close();
        }
        return id;
    }
    static std::vector<std::wstring> tags(AcDbObjectId id) {
        std::vector<std::wstring> out;
        AcDbObjectPointer<AcDbBlockReference> block(id, AcDb::kForRead);
        AcDbObjectIterator* it = block->attributeIterator();
        for (it->start(); !it->done(); it->step()) {
            AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForRead);
            if (attribute && !attribute->isErased()) out.push_back(attribute->tag());
        }
        delete it;
        std::sort(out.begin(), out.end());
        return out;
    }
};

}  // namespace

TEST_F(ErasersTest, EachEraserTakesItsTags) {
    const std::vector<const wchar_t*> extra = {L"code", L"Type", L"L0", L"OO", L"TYPE", L"CODE"};
    // What the block carries besides these, as placing made it.
    std::vector<std::wstring> own = tags(blockWith({}));
    auto with = [&](std::vector<std::wstring> added) {
        added.insert(added.end(), own.begin(), own.end());
        std::sort(added.begin(), added.end());
        return added;
    };
    auto without = [](std::vector<std::wstring> list, std::initializer_list<const wchar_t*> drop) {
        std::erase_if(list, [&](const std::wstring& t) {
            return std::any_of(drop.begin(), drop.end(), [&](const wchar_t* d) { return t == d; });
        });
        return list;
    };
    struct Case {
        void (*erase)(const AcDbObjectId&);
        std::vector<std::wstring> left;
    };
    const Case cases[] = {
        {[](const AcDbObjectId& id) { EraseLabelAttributes(id); },
         without(with({L"code", L"Type", L"L0", L"OO", L"TYPE", L"CODE"}), {L"L0", L"OO"})},
        {[](const AcDbObjectId& id) { EraseCodeAttribute(id); },
         without(with({L"code", L"Type", L"L0", L"OO", L"TYPE", L"CODE"}), {L"CODE", L"code"})},
        {[](const AcDbObjectId& id) { EraseTypeAttribute(id); },
         without(with({L"code", L"Type", L"L0", L"OO", L"TYPE", L"CODE"}), {L"TYPE", L"Type"})},
    };
    for (const Case& c : cases) {
        newDrawing();
        const AcDbObjectId id = blockWith(extra);
        c.erase(id);
        EXPECT_EQ(tags(id), c.left);
    }
    // A name that is not a block reference changes nothing.
    const AcDbObjectId cable = makeCable({{0, 0}, {10, 0}});
    EraseCodeAttribute(cable);
    EraseLabelAttributes(cable);
}

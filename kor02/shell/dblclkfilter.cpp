// The drawing view's window-message filter: a left double-click on a cable,
// a device or a medium line opens that object's property dialog in place of
// the host's own double-click action. Everything else goes on to the host.
#include "kor02/shell/kormodule.h"

#include "kor02/model/korclasses.h"
#include "kor02/tools/dlgprops.h"

#include "host/ed/eddoc.h"
#include "host/ed/edss.h"
#include "host/ed/edwin.h"

#include <cstring>

namespace {

// Which property dialog fits the data object on an entity.
enum class PropTarget { kNone, kFeeder, kLinkPoint, kDevice, kMedium };

PropTarget TargetOf(const ads_name entity) {
    VQDefEntity* object = GUEntity.OpenDefEntity(entity, 1, false);
    if (!object) return PropTarget::kNone;
    PropTarget target = PropTarget::kNone;
    if (object->IsKindOf(&CKorLine::classCKorLine)) {
        target = PropTarget::kFeeder;
    } else if (object->IsKindOf(&CKorNote::classCKorNote)) {
        target = static_cast<CKorNote*>(object)->m_nKind == 1 ? PropTarget::kLinkPoint : PropTarget::kDevice;
    } else if (object->IsKindOf(&CKorJzLine::classCKorJzLine)) {
        target = PropTarget::kMedium;
    }
    object->CloseDefEntity();
    return target;
}

// Frees the selection set on every way out of the filter.
class SelectionSet {
public:
    SelectionSet() = default;
    ~SelectionSet() {
        if (m_made) acedSSFree(m_name);
    }
    SelectionSet(const SelectionSet&) = delete;
    SelectionSet& operator=(const SelectionSet&) = delete;
    bool selectAt(const ads_point point) {
        m_made = acedSSGet(nullptr, point, nullptr, nullptr, m_name) == RTNORM;
        return m_made;
    }
    bool first(ads_name entity) const { return acedSSName(m_name, 0, entity) == RTNORM; }

private:
    ads_name m_name{};
    bool m_made = false;
};

}  // namespace

int IsDwgViewWindow(HWND window) {
    CWnd* object = CWnd::FromHandle(window);
    if (!object) return 0;
    const CRuntimeClass* cls = object->GetRuntimeClass();
    if (!cls || !cls->m_lpszClassName) return 0;
    return std::strcmp(cls->m_lpszClassName, "CDwgView") == 0 ? 1 : 0;
}

int DwgViewDblClkFilter(MSG* message) {
    if (!message || message->message != WM_LBUTTONDBLCLK || !IsDwgViewWindow(message->hwnd)) return 0;

    CView* view = acedGetAcadDwgView();
    if (!view) return 0;
    POINT pixel = message->pt;
    view->ScreenToClient(&pixel);
    ads_point world{};
    if (!acedCoordFromPixelToWorld(0, pixel, world)) return 0;

    SelectionSet selection;
    if (!selection.selectAt(world)) return 0;
    ads_name entity{};
    if (!selection.first(entity)) return 0;
    const PropTarget target = TargetOf(entity);
    if (target == PropTarget::kNone) return 0;

    AcDbObjectId id;
    acdbGetObjectId(id, entity);
    AcApDocManager* documents = acDocManagerPtr();
    documents->lockDocument(documents->curDocument(), AcAp::kWrite, nullptr, nullptr, true);
    switch (target) {
    case PropTarget::kFeeder: ShowFeederPropDialog(&id); break;
    case PropTarget::kLinkPoint: ShowLinkPointLevelDialog(&id); break;
    case PropTarget::kDevice: ShowDevicePropDialog(&id); break;
    case PropTarget::kMedium: ShowMediumAttenDialog(&id); break;
    case PropTarget::kNone: break;
    }
    documents->unlockDocument(documents->curDocument());
    return 1;
}

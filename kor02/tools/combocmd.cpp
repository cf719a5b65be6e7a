// The command mm: the selected connection points, a layout chosen by its
// picture among those for their number, and the combination built.
#include "kor01/arxtools.h"
#include "kor01/pnxpath.h"
#include "kor02/model/kornote.h"
#include "kor02/shell/korcommands.h"
#include "kor02/shell/kormodule.h"
#include "kor02/tools/combo.h"
#include "kor02/tools/dlgchooser.h"
#include "kordb/kordb.h"

void mm() {
    const KorModuleResourceScope resources;
    resbuf* filter = acutBuildList(RTDXF0, L"INSERT", -3, 1001, L"KORAPPNAME", 0);
    AcDbObjectIdArray ids = GUARXTOOLS.SelectObjects(filter, L"\n选择对象:");
    acutRelRb(filter);

    // Only connection points take part; an id without a data object stays.
    for (int i = 0; i < ids.length();) {
        VQDefEntity* object = GUEntity.OpenDefEntity(ids[i], 1, false);
        if (!object) {
            ++i;
            continue;
        }
        const CKorNote* note = CKorNote::Cast(object);
        const bool keep = note && note->m_nKind == 1;
        object->CloseDefEntity();
        if (keep) {
            ++i;
        } else {
            ids.removeAt(i);
        }
    }

    int rows = 0;
    const ComboPatternEntry* table = ComboPatternTable(ids.length(), rows);
    if (!table) return;

    CDlgFScreenTypeLib chooser(nullptr);
    for (int r = 0; r < rows; ++r) {
        auto* item = new ChooserItem;
        item->SetPicturePath(Pnx_GetPnxPath() + L"\\ICON\\" + table[r].m_szPicture);
        item->m_pRow = &table[r];
        chooser.m_arrItems.Add(item);
    }
    if (chooser.DoModal() != IDOK || !chooser.m_pChosen) return;

    CComboBuilder builder;
    builder.ParsePattern(static_cast<const ComboPatternEntry*>(chooser.m_pChosen->m_pRow)->m_szPattern);
    int made = 0;
    VQDefEntityReactorManager suspended(1);
    builder.BuildCombination(ids, 10000.0, ids, &made);
}

// Property commands on whole selections: floor, installation status, label
// position and cable kind of many devices and cables at once, and the
// display of levels, codes, type texts and the gain-graphic layer.
#pragma once

#include "kor02/shell/kormodule.h"

#include "host/db/dbmain.h"
#include "host/db/resbuf.h"

// The scope every selection command of the design tools runs in: the
// module's resources current and the data objects' notifications
// suspended, both undone on every way out.
class CToolCommandScope {
public:
    CToolCommandScope();
    ~CToolCommandScope();
    CToolCommandScope(const CToolCommandScope&) = delete;
    CToolCommandScope& operator=(const CToolCommandScope&) = delete;

private:
    KorModuleResourceScope m_resources;
    int m_previousSuspension;
};

// The ids selected under the filter (entity types such as "INSERT,LWPOLYLINE"
// with extended data of the plug-in) with the prompt "\n选择对象:".
AcDbObjectIdArray SelectDesignObjects(const wchar_t* entityTypes);

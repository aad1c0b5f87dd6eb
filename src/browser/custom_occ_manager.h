// The control-container manager the launcher installs: every control site it makes is a custom control site.
#pragma once

#include "framework/occ.h"

class CCustomOccManager : public COccManager {
public:
    COleControlSite* CreateSite(COleControlContainer* container) override;
};

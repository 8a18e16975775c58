#pragma once
// Module 6, 档案保管: appraisal, purge and the archiving log.
#include "UseFrames.h"

namespace folioman::client {

class TfrCustodian : public TUseContainer
{
    Q_OBJECT
public:
    explicit TfrCustodian(QWidget *parent = nullptr);
};

class TfrCustodianMenu : public TUseMenu
{
    Q_OBJECT
public:
    TfrCustodianMenu(TUseContainer *container, QWidget *parent);
};

} // namespace folioman::client

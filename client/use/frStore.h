#pragma once
// Module 7, 库房管理: storeroom entry and exit.
#include "UseFrames.h"

namespace folioman::client {

class TfrStore : public TUseContainer
{
    Q_OBJECT
public:
    explicit TfrStore(QWidget *parent = nullptr);
};

class TfrStoreMenu : public TUseMenu
{
    Q_OBJECT
public:
    TfrStoreMenu(TUseContainer *container, QWidget *parent);
};

} // namespace folioman::client

#pragma once
// The pre-archive library (module 2) and the formal library (module 3) of the main window:
// a category chooser whose volume-organised categories open their record lists in tabs.
#include "TableDesc.h"

#include <QFrame>

class QTabWidget;
class QWidget;

namespace folioman::client {

class TfrRecordCatalog : public QFrame
{
    Q_OBJECT
public:
    // library 1 formal, 0 pre-archive.
    TfrRecordCatalog(int library, QWidget *parent);

    QTabWidget *Tabs = nullptr;
    // The categories the operator may open, as the chooser lists them.
    const TableChain &Categories() const { return m_categories; }
    // Opens (or brings forward) the record list of category i.
    QWidget *OpenCategory(int i);

private:
    int m_library;
    TableChain m_categories;
};

// Installs modules 2 and 3 in the main window.
void RegisterRecordModules();

} // namespace folioman::client

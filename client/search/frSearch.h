#pragma once
// The archive search module (module 4 of the main window): the container TfrSearch and its
// class catalogue TfrSearchCatelog, the library modules' shapes (frModule.h) with the search's
// own class list and frame. Choosing a class opens its search frame (TfrSearchMenu) in a tab.
#include "frModule.h"

namespace folioman::client {

class TfmMain;

class TfrSearchCatelog : public TfrCatelog
{
    Q_OBJECT
public:
    static TfrSearchCatelog *CreateIn(TfrModule *host, QWidget *panel, folioman::kit::TIceTabSet *tabs);

protected:
    explicit TfrSearchCatelog(TfrModule *host);
    // Classes whose first table holds volumes (doctype 0) or plain documents (doctype 1).
    QString CatelogSql() const override;
    // Every class opens its search frame, whatever its kind.
    QWidget *CreateList(QWidget *owner, const TTableDesc &d, QWidget *parent) override;
    QString SingleHeading() const override { return QStringLiteral("档案检索"); }
};

class TfrSearch : public TfrModule
{
    Q_OBJECT
public:
    explicit TfrSearch(QWidget *parent);
    // The main window's first use of module 4: the container on panel, shown.
    static TfrSearch *CreateIn(TfmMain *main, QWidget *panel);
};

// Installs module 4 in the main window.
void RegisterSearchModule();

} // namespace folioman::client

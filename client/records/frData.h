#pragma once
// The formal archive library (module 3, TfrData with its catalogue TfrDataCatelog) and the
// pre-archive library (module 2, TfrPrepare with TfrPrepareCatelog): the formal catalogue
// lists the volume-organised categories only, the pre-archive one every registered category,
// and a category opens the library's record list in a tab of its own.
#include "frModule.h"

namespace folioman::client {

class TfrDataCatelog : public TfrCatelog
{
    Q_OBJECT
public:
    static TfrDataCatelog *CreateIn(TfrModule *host, QWidget *panel, folioman::kit::TIceTabSet *tabs);
    static QString Sql();

protected:
    explicit TfrDataCatelog(TfrModule *host);
    QString CatelogSql() const override { return Sql(); }
    QWidget *CreateList(QWidget *owner, const TTableDesc &d, QWidget *parent) override;
    QString SingleHeading() const override { return QStringLiteral("正式档案库"); }
    bool NarrowChoice() const override { return true; }
};

class TfrPrepareCatelog : public TfrCatelog
{
    Q_OBJECT
public:
    static TfrPrepareCatelog *CreateIn(TfrModule *host, QWidget *panel, folioman::kit::TIceTabSet *tabs);
    static QString Sql();

protected:
    explicit TfrPrepareCatelog(TfrModule *host);
    QString CatelogSql() const override { return Sql(); }
    QWidget *CreateList(QWidget *owner, const TTableDesc &d, QWidget *parent) override;
    QString SingleHeading() const override { return QStringLiteral("预归档库"); }
};

class TfrData : public TfrModule
{
    Q_OBJECT
public:
    explicit TfrData(QWidget *parent);
    // The main window's module 3: the container on panel, shown.
    static TfrData *CreateIn(QWidget *main, QWidget *panel);
};

class TfrPrepare : public TfrModule
{
    Q_OBJECT
public:
    explicit TfrPrepare(QWidget *parent);
    // The main window's module 2.
    static TfrPrepare *CreateIn(QWidget *main, QWidget *panel);
};

} // namespace folioman::client

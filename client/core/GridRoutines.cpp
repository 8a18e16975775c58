// The data module's grid routines: column layouts from dbugridinterface, copying and sorting
// grid rows, and the column menu.
#include "cDM.h"

#include "ActnDBGrids.h"
#include "DBGridEh.h"
#include "Dialogs.h"
#include "SqlText.h"
#include "WaitCursor.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>

namespace folioman::client {
using namespace folioman::kit;

using folioman::data::FieldType;
using folioman::data::TClientDataSet;

void TcDM::createGridMenu()
{
    ActionList1 = new TGridActions(this);
    atDeleteDB = new QAction(QStringLiteral("删除选中记录"), this);
    atDeleteDB->setObjectName(QStringLiteral("atDeleteDB"));
    atDeleteDB->setEnabled(false); // no handler: list frames that delete rows bring their own

    GridMenu = new QMenu();
    GridMenu->setObjectName(QStringLiteral("GridMenu"));
    GridMenu->addAction(atDeleteDB);
    GridMenu->addSeparator();
    GridMenu->addAction(ActionList1->GridSelectCut1);
    GridMenu->addAction(ActionList1->GridSelectCopy1);
    GridMenu->addAction(ActionList1->GridSelectDelete1);
    GridMenu->addAction(ActionList1->GridSelectAll1);
    GridMenu->addAction(ActionList1->GridSelectPaste1);
    GridMenu->addSeparator();
    GridMenu->addAction(ActionList1->GridFindDlg1);
    GridMenu->addSeparator();
    GridMenu->addAction(ActionList1->GridOptimizeWidth1);
    GridMenu->addSeparator();
    GridMenu->addAction(ActionList1->GridPrnView1);
    GridMenu->addAction(ActionList1->GridSelectSave1);
    connect(GridMenu, &QMenu::aboutToShow, ActionList1, &TGridActions::refresh);
}

void TcDM::LoadGridLayout(TDBGridEh *Grid, const QString &Key)
{
    Grid->setFrozenCols(0);
    TClientDataSet cds;
    QueryData(QStringLiteral(" SELECT * FROM dbugridinterface   WHERE(tablename=") + QuotedSql(Key)
                  + QStringLiteral(")AND(gvisible=1)AND(dvisible>=0)AND(gfield>'')")
                  + QStringLiteral(" Order By gorder "),
              cds);
    auto text = [&cds](const char *name) { return cds.fieldByName(QLatin1String(name))->asString(); };
    auto number = [&cds](const char *name) { return cds.fieldByName(QLatin1String(name))->asInteger(); };

    Grid->BeginUpdate();
    Grid->ClearColumns();
    for (cds.first(); !cds.eof(); cds.next()) {
        TColumnEh *c = Grid->AddColumn(text("gfield"), text("gdescription"));
        c->setVisible(true);
        c->setButtonStyle(TColumnButtonStyle::None);
        c->setPopupMenu(GridMenu);
        c->setToolTips(true);
        c->setTitleButton(true);
        c->setTitleAlignment(Qt::AlignCenter);
        int width = number("gwidth");
        // Narrow columns stay readable, and 64 is the grid's own default width, which a
        // stored layout must not fall back to.
        if (width < 28)
            width = 28;
        else if (width == 64)
            width = 65;
        c->setWidth(width);
        switch (number("galign")) {
        case 1: c->setAlignment(Qt::AlignRight | Qt::AlignVCenter); break;
        case 2: c->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter); break;
        default: c->setAlignment(Qt::AlignLeft | Qt::AlignVCenter); break;
        }
        c->setReadOnly(number("greadonly") == 1);
        QFont font = c->Font();
        font.setFamily(text("tfname"));
        if (number("tfsize") > 0)
            font.setPointSize(number("tfsize"));
        c->setFont(font);
    }
    Grid->EndUpdate();
}

void TcDM::SaveGridLayout(TDBGridEh *Grid, const QString &Key)
{
    if (Grid->IsUpdating())
        return;
    TClientDataSet cds;
    QueryData(QStringLiteral(" SELECT * from dbugridinterface  WHERE(tablename=") + QuotedSql(Key)
                  + QStringLiteral(")"),
              cds);
    const std::vector<TColumnEh *> &columns = Grid->Columns();
    for (int i = 0; i < int(columns.size()); ++i) {
        const TColumnEh *c = columns.at(size_t(i));
        if (!cds.locate(QStringLiteral("gfield"), c->FieldName(), folioman::data::loCaseInsensitive))
            continue;
        folioman::data::TField *order = cds.fieldByName(QStringLiteral("gorder"));
        folioman::data::TField *width = cds.fieldByName(QStringLiteral("gwidth"));
        if (order->asInteger() == i && width->asInteger() == c->Width())
            continue;
        cds.edit();
        if (order->asInteger() != i)
            order->setAsInteger(i);
        if (width->asInteger() != c->Width())
            width->setAsInteger(c->Width());
        cds.post();
    }
    cds.checkBrowseMode();
    if (cds.changeCount() > 0)
        ApplyDelta(QStringLiteral("dbugridinterface"), cds.delta(), QStringLiteral("row_id"));
}

TClientDataSet *TcDM::CopyGridRows(TDBGridEh *Grid)
{
    TClientDataSet *source = Grid->dataSet();
    if (!source || !source->active())
        return nullptr;
    const TClientDataSet::Bookmark mark = source->bookmark();
    auto *copy = new TClientDataSet();
    QList<folioman::data::FieldDef> defs = source->fieldDefs();
    for (folioman::data::FieldDef &d : defs)
        d.readOnly = false;
    copy->createDataSet(defs);
    source->disableControls();
    copy->disableControls();

    auto copyRow = [&] {
        copy->append();
        for (int f = 0; f < source->fieldCount(); ++f) {
            const folioman::data::TField *from = source->field(f);
            if (from->def().autoInc)
                continue;
            copy->fieldByName(from->fieldName())->setValue(from->value());
        }
        copy->post();
    };
    const QList<int> selected = Grid->SelectionType() == TGridSelectionType::RecordBookmarks
                                    ? Grid->SelectedRows()
                                    : QList<int>();
    if (selected.isEmpty()) {
        folioman::kit::WaitCursor wait;
        for (source->first(); !source->eof(); source->next())
            copyRow();
    } else {
        for (int row : selected) {
            source->setRecNo(row + 1);
            copyRow();
        }
    }
    if (source->bookmarkValid(mark))
        source->gotoBookmark(mark);
    source->enableControls();
    copy->enableControls();
    return copy;
}

bool TcDM::SortByColumn(TColumnEh *Column)
{
    if (!Column || Column->FieldName().isEmpty() || !Column->Grid())
        return false;
    TClientDataSet *ds = Column->Grid()->dataSet();
    if (!ds || !ds->active())
        return false;
    const folioman::data::TField *field = ds->findField(Column->FieldName());
    if (!field)
        return false;
    const FieldType type = field->dataType();
    if (type == FieldType::Blob || type == FieldType::Memo) {
        folioman::win::ShowMessageBox(Column->Grid(), QMessageBox::Information, QStringLiteral("提示"),
                                      QStringLiteral("该字段类型不支持排序!"));
        return false;
    }
    if (!ds->indexName().isEmpty()) {
        const QString active = ds->indexName();
        ds->setIndexName(QString());
        ds->deleteIndex(active);
    }
    const bool descending = Column->SortMarker() != TSortMarker::Down;
    ds->addIndex(QStringLiteral("px"), field->fieldName(), descending ? field->fieldName() : QString());
    ds->setIndexName(QStringLiteral("px"));
    Column->Grid()->ClearSortMarkers();
    Column->setSortMarker(descending ? TSortMarker::Down : TSortMarker::Up);
    return true;
}

} // namespace folioman::client

#include "GridFind.h"

#include "DBGridEh.h"
#include "GridModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace folioman::grid {

QModelIndex findCell(const QAbstractItemModel &model, const QString &text, const QModelIndex &from,
                     const FindOptions &options)
{
    const int rows = model.rowCount();
    const int cols = int(options.columns.size());
    if (text.isEmpty() || rows == 0 || cols == 0)
        return {};
    const qint64 total = qint64(rows) * cols;
    qint64 pos;
    if (from.isValid()) {
        const int ci = int(options.columns.indexOf(from.column()));
        // A start outside the searched columns counts as just before the row's first one.
        pos = qint64(from.row()) * cols + (ci >= 0 ? ci : (options.forward ? -1 : 0));
    } else {
        pos = options.forward ? -1 : total;
    }
    const Qt::CaseSensitivity cs = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qint64 step = 0; step < total; ++step) {
        pos = options.forward ? (pos + 1) % total : (pos - 1 + total) % total;
        const QModelIndex idx = model.index(int(pos / cols), options.columns.at(int(pos % cols)));
        const QString cell = idx.data(Qt::DisplayRole).toString();
        if (options.wholeCell ? cell.compare(text, cs) == 0 : cell.contains(text, cs))
            return idx;
    }
    return {};
}

} // namespace folioman::grid

TDBGridEhFindDlg::TDBGridEhFindDlg(TDBGridEh *grid) : QDialog(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("GridFindDialog"));
    setWindowTitle(QStringLiteral("查找"));
    edtText = new QLineEdit(this);
    edtText->setObjectName(QStringLiteral("edtText"));
    cbColumn = new QComboBox(this);
    cbColumn->setObjectName(QStringLiteral("cbColumn"));
    cbMatchCase = new QCheckBox(QStringLiteral("区分大小写"), this);
    cbMatchCase->setObjectName(QStringLiteral("cbMatchCase"));
    cbWholeCell = new QCheckBox(QStringLiteral("整个单元格匹配"), this);
    cbWholeCell->setObjectName(QStringLiteral("cbWholeCell"));
    rbDown = new QRadioButton(QStringLiteral("向下"), this);
    rbDown->setObjectName(QStringLiteral("rbDown"));
    rbDown->setChecked(true);
    rbUp = new QRadioButton(QStringLiteral("向上"), this);
    rbUp->setObjectName(QStringLiteral("rbUp"));
    lbResult = new QLabel(this);
    lbResult->setObjectName(QStringLiteral("lbResult"));
    auto *btFind = new QPushButton(QStringLiteral("查找下一个"), this);
    btFind->setObjectName(QStringLiteral("btFind"));
    btFind->setDefault(true);
    auto *btClose = new QPushButton(QStringLiteral("关闭"), this);
    btClose->setObjectName(QStringLiteral("btClose"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("查找内容"), edtText);
    form->addRow(QStringLiteral("查找范围"), cbColumn);
    auto *direction = new QHBoxLayout;
    direction->addWidget(rbDown);
    direction->addWidget(rbUp);
    form->addRow(QStringLiteral("方向"), direction);
    form->addRow(cbMatchCase);
    form->addRow(cbWholeCell);
    form->addRow(lbResult);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btFind);
    buttons->addWidget(btClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btFind, &QPushButton::clicked, this, [this] { findNext(); });
    connect(btClose, &QPushButton::clicked, this, &QDialog::hide);
}

void TDBGridEhFindDlg::setSearchText(const QString &text)
{
    edtText->setText(text);
    edtText->selectAll();
}

void TDBGridEhFindDlg::showEvent(QShowEvent *event)
{
    // The columns may have been laid out again since the dialog was last open.
    const int keep = cbColumn->currentIndex();
    cbColumn->clear();
    cbColumn->addItem(QStringLiteral("所有列"), -1);
    for (int c = 0; c < int(m_grid->Columns().size()); ++c)
        if (m_grid->Columns().at(c)->Visible())
            cbColumn->addItem(m_grid->columnModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), c);
    cbColumn->setCurrentIndex(keep >= 0 && keep < cbColumn->count() ? keep : 0);
    lbResult->clear();
    QDialog::showEvent(event);
}

bool TDBGridEhFindDlg::findNext()
{
    folioman::grid::FindOptions options;
    const int chosen = cbColumn->currentData().isValid() ? cbColumn->currentData().toInt() : -1;
    for (int c = 0; c < int(m_grid->Columns().size()); ++c)
        if (m_grid->Columns().at(c)->Visible() && (chosen < 0 || chosen == c))
            options.columns.append(c);
    options.matchCase = cbMatchCase->isChecked();
    options.wholeCell = cbWholeCell->isChecked();
    options.forward = !rbUp->isChecked();
    const QModelIndex hit = folioman::grid::findCell(*m_grid->columnModel(), edtText->text(),
                                                     m_grid->currentIndex(), options);
    if (!hit.isValid()) {
        lbResult->setText(QStringLiteral("没有找到"));
        return false;
    }
    lbResult->clear();
    m_grid->setCurrentIndex(hit);
    m_grid->scrollTo(hit);
    return true;
}

#pragma once
// The record list of a plain document register (a category whose descriptor has doctype 1):
// one level, the category's own table, searched without scope on archiving and filtered by the
// register's file status (FileStatus); its ticked rows are archived into the formal document
// table utwsjh. Only the pre-archive catalogue opens it.
#include "frDataEdit.h"

#include <memory>

class QComboBox;

namespace Ui { class TfrDataFile; }

namespace folioman::client {

class TfrDataFile : public TfrRecordList
{
    Q_OBJECT
public:
    // The register of the category desc (borrowed: the catalogue keeps it) in parent.
    static TfrDataFile *CreateIn(QWidget *owner, const TTableDesc &desc, QWidget *parent);
    TfrDataFile(const TTableDesc &desc, QWidget *parent);
    ~TfrDataFile() override;

    const TTableDesc &Desc() const { return m_desc; }
    // The chosen file status, empty when none is chosen.
    QString FileStatus() const;

    QString SearchSql(const QString &text) const override;
    QString TreeScope() const override { return QString(); }
    QString NodeOrder() const override { return QString(); }

    void PNGButton6Click(); // 选择归档情况: back to the start view with the status chooser
    // 归档: the archiving layer Box4, for accounts with the archiving right as in the
    // pre-archive list.
    void btArchiveClick();
    // 立即归档: the ticked rows copied into utwsjh. Answers the number archived.
    int PNGButton8Click();
    void btCloselayer1Click();
    TArchiveLayer *Box4() const { return ArchiveLayer; }

protected:
    QString SearchBase() const override;
    void SetNewRecordValues() override;
    void SetupSpecialColumns() override;
    void ButtonsUpdated(bool records) override;
    bool CellOpensForm(const TColumnEh *column) const override;
    // A register's import stops at a cell its field cannot take; its rows are not archived.
    void PrepareImport(SheetImportPlan &plan) const override;
    void ImportStored(int rows) const override;

private:
    // The register's own widgets; tests find them by objectName.
    QComboBox *ComboBox1; // 归档情况: the file status a search is limited to

    const TTableDesc &m_desc;
    std::unique_ptr<Ui::TfrDataFile> m_ui;
};

} // namespace folioman::client

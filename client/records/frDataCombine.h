#pragma once
// The new-volume form of 组卷: TfrDataCombine in the formal library, TfrPrepareCombine in the
// pre-archive library. It shows an empty record of the volume level (the level above the
// documents being combined) in editors built from the stored layout, stores it as a new volume
// and hands the volume's row_id to the list, which links the ticked documents to it. The form
// holds one record and closes after 立即组卷 whatever the outcome.
#include "frBase.h"

#include <memory>

class QLabel;

namespace Ui { class TfrDataCombine; }

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TDataSource; class TGSeparator; class TPNGButton; }

namespace folioman::client {

struct TTableDesc;
class TfrRecordList;

class TfrDataCombine : public kit::TfrBase
{
    Q_OBJECT
public:
    // Puts the form on parent for the volume level; the list is the host that links the
    // documents and frees the form on WM_KILLFRAME.
    static TfrDataCombine *CreateIn(TfrRecordList *host, QWidget *parent, TTableDesc *volumeLevel);
    ~TfrDataCombine() override;

    data::TClientDataSet *CDS = nullptr;
    kit::TDataSource *TDS = nullptr;

    TTableDesc *TableDesc() const { return m_level; }

    void btSubmitClick();
    void btCloseClick();

protected:
    TfrDataCombine(TfrRecordList *host, QWidget *parent, TTableDesc *level, int library);
    void open();

private:
    // The form's own widgets; tests find them by objectName. The volume's editors sit on
    // GSeparator1, each called by its field (see BuildForm).
    kit::TGSeparator *GSeparator1;
    QLabel *Label0;
    kit::TPNGButton *btSubmit; // 立即组卷
    kit::TPNGButton *btClose;

    TfrRecordList *m_host;
    TTableDesc *m_level;
    int m_library; // 1 formal, 0 pre-archive: the new volume's archiving value follows it
    std::unique_ptr<Ui::TfrDataCombine> m_ui;
};

class TfrPrepareCombine : public TfrDataCombine
{
    Q_OBJECT
public:
    static TfrPrepareCombine *CreateIn(TfrRecordList *host, QWidget *parent, TTableDesc *volumeLevel);

private:
    using TfrDataCombine::TfrDataCombine;
};

} // namespace folioman::client

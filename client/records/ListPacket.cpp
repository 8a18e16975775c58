#include "ListPacket.h"

#include "ClientDataSet.h"
#include "DBGridEh.h"
#include "cDM.h"

#include <QLabel>

namespace folioman::client {

void LoadListPacket(folioman::data::TClientDataSet *cds, TDBGridEh *grid, QLabel *notice, const QString &sql)
{
    cds->disableControls();
    try {
        cDM->QueryData(sql, *cds);
    } catch (...) {
        cds->enableControls();
        throw;
    }
    cds->enableControls();
    grid->ClearSortMarkers();
    notice->setVisible(cds->isEmpty());
}

} // namespace folioman::client

#pragma once
// The statements of the archive search module: its class catalogue, the keyword search of one
// level of the formal library and the documents of one volume.
#include "TableDesc.h"

#include <QString>

namespace folioman::client {

// The classes the search offers: those whose first table holds volumes (doctype 0) or plain
// documents (doctype 1), in catalogue order.
QString SearchCatalogueSql();

// The scope every search statement keeps to: archived records of the formal library only. The
// pre-archive library's role filter (permits) is not added: an archived record is open to every
// account that holds the right of its class, and the class right is tested in the catalogue.
QString SearchScope();

// The search over level's keyword fields for the words of text, archived records only, ordered
// by the level's order field, at most 2000 rows. A level without keyword fields has nothing to
// match words against; it lists its whole scope instead of sending an empty condition.
QString SearchLevelSql(const TTableDesc &level, const QString &text);

// The records of child level that belong to the volume parentRowId, in the same scope as the
// search that found the volume, ordered by the level's order field.
QString VolumeContentsSql(const TTableDesc &child, qint64 parentRowId);

// The field names of a typicalfield setting, ',' read as ';' so that several are fetched.
QStringList TypicalFields(const QString &typicalfield);

} // namespace folioman::client
